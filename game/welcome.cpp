#include "game/welcome.hpp"

#include <string>

#include "console/door_output.hpp"
#include "console/show_file.hpp"
#include "console/windows.hpp"
#include "door/files/caller_info.hpp"
#include "door/files/config.hpp"
#include "door/files/dos_file.hpp"
#include "door/files/temp_file.hpp"
#include "common/program_end.hpp"
#include "game/scoring.hpp"
#include "game/screen_text.hpp"

namespace {

// Rows 1 to 4: the welcome and the credit; the first colour sequence turns
// bold on for the whole picture.
constexpr const char* kHeader =
    "\x1b[4C\x1b[0;1;32;40mWelcome to \x1b[33mBrakmor v1.0\x1b[32m"
    " - a shooting gallery by \x1b[36mthe Brakmor team\x1b[32m,\n"
    "\x1b[6Cbrought to you by \x1b[35mZentholm Software\x1b[32m.\n"
    "\n"
    "\n";

// The woods on either side of the open field, rows 6 to 19 (code page 437 shades).
constexpr struct { const char* left; const char* right; } kTrees[] = {
    {"\xb0\xb1\xb2\xdb\xb0\xdb\xb2\xb1\xb0", "\xb2\xdb\xb2\xb0\xb1\xb2\xdb\xb1\xb0"},
    {"\xb0\xb1\xb2\xdb\xb1\xb2\xdb\xb1\xdb", "\xb0\xb1\xdb\xdb\xb2\xb0\xb1\xb0\xb2"},
    {"\xb1\xb1\xb2\xb1\xdb\xb2\xb2\xb1\xb1", "\xb1\xdb\xb1\xb2\xdb\xb2\xdb\xb1\xb0"},
    {"\xb0\xdb\xb1\xb2\xb0\xdb\xb2\xdb\xb0", "\xb1\xb2\xb0\xb1\xb2\xdb\xb2\xb2\xb0"},
    {"\xb0\xb1\xb2\xdb\xb2\xb1\xb2\xdb\xb0", "\xdb\xb1\xb2\xdb\xb2\xdb\xb1\xb2\xb0"},
    {"\xdb\xb2\xb1\xb0\xdb\xb0\xb1\xdb\xb2", "\xb0\xb2\xdb\xb2\xb1\xb0\xb2\xb2\xdb"},
    {"\xb0\xb0\xb1\xb2\xdb\xdb\xb2\xb1\xdb", "\xb1\xb1\xdb\xb2\xb0\xb1\xdb\xb1\xb2"},
    {"\xb0\xb1\xdb\xb1\xb0\xb1\xb0\xb2\xb2", "\xb0\xb1\xb2\xdb\xb0\xb1\xb2\xb2\xb1"},
    {"\xb0\xdb\xb1\xb1\xb0\xb2\xdb\xdb\xb1", "\xb1\xb0\xb1\xb0\xb2\xdb\xb1\xb1\xdb"},
    {"\xb1\xdb\xb2\xb0\xb1\xb2\xb1\xdb\xb0", "\xdb\xb1\xb2\xdb\xb0\xb2\xdb\xb2\xdb"},
    {"\xdb\xb1\xb0\xb1\xb2\xb1\xb2\xb1\xdb", "\xb0\xb2\xb0\xb1\xb0\xdb\xb0\xb2\xb0"},
    {"\xb2\xb1\xdb\xb0\xb1\xdb\xb0\xb2\xb0", "\xb1\xb2\xdb\xb1\xb2\xdb\xb2\xdb\xb1"},
    {"\xb1\xb2\xb0\xb0\xb1\xb2\xdb\xb2\xb1", "\xdb\xb2\xb0\xb0\xb1\xb2\xdb\xb2\xb1"},
    {"\xb1\xb2\xb0\xb2\xb2\xb1\xb0\xb2\xdb", "\xb0\xb1\xdb\xb1\xb0\xb2\xb1\xb1\xb2"},
};

// Rows 21 to 23: the gun marks, the gun numbers and the instructions, which
// end without a line feed so that neither screen scrolls.
constexpr const char* kFooter =
    "\x1b[19C\x1b[31m^\x1b[9C^\x1b[9C^\x1b[9C^\x1b[9C^\n"
    "\x1b[18C\x1b[34m<\x1b[35m4\x1b[34m>\x1b[7C<\x1b[35m5\x1b[34m>\x1b[7C<\x1b[35m6\x1b[34m>"
    "\x1b[7C<\x1b[35m7\x1b[34m>\x1b[7C<\x1b[35m8\x1b[34m>\n"
    "\x1b[8C\x1b[36mType the number of the gun to fire.  Press \x1b[31mF\x1b[36m to forfit the hunt.";

std::string double_rule(const char* lead) {
    return lead + std::string(78, '\xcd') + "\n";
}

std::string welcome_picture() {
    std::string picture = kHeader;
    picture += double_rule(" \x1b[37m");
    for (const auto& trees : kTrees)
        picture += std::string("\x1b[32m\x1b[1C") + trees.left + "\x1b[60C" + trees.right + "\x1b[40m\n";
    picture += double_rule(" \x1b[1;37m");
    picture += kFooter;
    return picture;
}

// The price of a shot and the caller's minutes, on row 4.
void price_row_show() {
    door_goto(4, 12);
    door_color(Colour::magenta, Background::black, Bold::on, Blink::off);
    main_print("Each shot is worth ");
    door_color(Colour::blue, Background::black, Bold::on, Blink::off);
    field_number("%d", game_settings.minutes_per_shot);
    door_color(Colour::magenta, Background::black, Bold::on, Blink::off);
    main_print(" minutes.");
    // "Your minutes remaining:" starts in column 43 for a price of one or two digits.
    main_print(game_settings.minutes_per_shot <= 9 ? "  " : " ");
    main_print("Your minutes remaining:");
    door_goto(kMinutesRow, kMinutesColumn);
    door_color(Colour::blue, Background::black, Bold::on, Blink::off);
    field_number("%d", static_cast<int>(caller_info.minutes_left));
}

[[noreturn]] void screen_file_failed(const TempFile& screen_file) {
    win_close_all();
    screen_clear();
    program_end(2, "Couldn't display the screen!\n",
                "brakmor: cannot write the welcome screen's temporary file " + dos::full_path(screen_file.path()) +
                    ": " + screen_file.failure());
}

}  // namespace

void welcome_screen_show() {
    {
        TempFile screen_file;
        if (!screen_file.created() || !screen_file.write_and_close(welcome_picture()))
            screen_file_failed(screen_file);  // the file goes as the end unwinds past it
        door_show_file(screen_file.path().c_str(), main_window);
    }
    price_row_show();
}
