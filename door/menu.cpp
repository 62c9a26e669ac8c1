#include "door/menu.hpp"

#include <cstdint>
#include <initializer_list>

#include "console/door_input.hpp"
#include "console/door_output.hpp"
#include "console/windows.hpp"
#include "door/files/caller_info.hpp"
#include "door/files/config.hpp"
#include "game/help.hpp"
#include "game/hunt.hpp"

namespace {

struct PromptPiece {
    int row;  // 0: follows the previous piece
    Colour colour;
    const char* text;
};

constexpr PromptPiece kPrompt[] = {
    {12, Colour::cyan, "Press "},
    {0, Colour::red, "Q "},
    {0, Colour::cyan, "to Quit, "},
    {0, Colour::red, "H "},
    {0, Colour::cyan, "for Help,"},
    {13, Colour::cyan, "or any other key for a "},
    {0, Colour::brown, "hunt"},
    {0, Colour::cyan, ":"},
};

constexpr int kPromptColumn = 27;
constexpr const char* kPromptBlank = "                            ";  // 28 blanks

std::int32_t hunt_price() {
    return static_cast<std::int32_t>(game_settings.minutes_per_shot);
}

// Says that the time is too short for a hunt when it is; true then.
bool too_little_time() {
    if (hunt_price() <= caller_info.minutes_left)
        return false;
    door_color(Colour::red, Background::black, Bold::on, Blink::off);
    door_goto(12, 19);
    main_print("You do not have enough time left for a hunt!");
    door_color(Colour::cyan, Background::black, Bold::on, Blink::off);
    door_goto(13, 20);
    main_print("Please play again when you have more time.");
    return true;
}

// The prompt's two rows, piece by piece.
void prompt_show() {
    for (const PromptPiece& piece : kPrompt) {
        // The first row moves before its colour; the second keeps the colour it has.
        if (piece.row != 0)
            door_goto(piece.row, kPromptColumn);
        if (piece.row != 13)
            door_color(piece.colour, Background::black, Bold::on, Blink::off);
        main_print(piece.text);
    }
}

// The caller's key, or 0 when an idle minute has left too little time for a
// hunt; the prompt's rows are blanked either way.
char prompt_read_key() {
    char key[2] = {};
    door_color(Colour::black, Background::black, Bold::off, Blink::off);
    door_input_or_closed(key, 1, InputMode::as_typed, main_window, hunt_price());
    for (int row : {12, 13}) {
        door_goto(row, kPromptColumn);
        main_print(kPromptBlank);
    }
    return key[0];
}

}  // namespace

// The minutes are tested before the prompt and again at its key: with too
// little time, Q and H act as always and any other key, or an idle minute
// that leaves too little, ends the visit instead of starting a hunt, so that
// an idle caller never holds the node.
void menu_run() {
    while (!too_little_time()) {
        prompt_show();
        const char key = prompt_read_key();
        if (key == 'Q' || key == 'q')
            return;
        if (key == 'H' || key == 'h')
            help_show();
        else if (too_little_time())
            return;
        else
            hunt_run();
    }
}
