#include "door/visit_end.hpp"

#include <initializer_list>

#include "console/caller_line.hpp"
#include "console/door_output.hpp"
#include "console/status_bar.hpp"
#include "console/wait.hpp"
#include "console/windows.hpp"
#include "door/files/caller_info.hpp"
#include "door/files/log.hpp"
#include "door/files/minutes_handback.hpp"
#include "common/program_end.hpp"

namespace {

constexpr int kDotPauseMs = 100;

void failure_show(const char* message) {
    door_color(Colour::red, Background::black, Bold::on, Blink::off);
    main_print(message);
}

// Corvale.Tym and, when the sysop asks for it, the board's own file.
void time_record_save() {
    if (!time_record_write(caller_info.name, caller_info.minutes_left))
        failure_show("\nUnable to save time change!\n");
    if (!handback_write())
        failure_show("\nUnable to hand the time change back to the BBS!\n");
}

// Caller rows 22 and 23, cleared on both screens.
void bottom_rows_clear() {
    for (int row : {22, 23}) {
        door_goto(row, 1);
        door_sequence("\x1b[K", {LocalEffect::clear_to_line_end});
    }
}

void farewell() {
    door_goto(22, 1);
    door_color(Colour::white, Background::black, Bold::on, Blink::off);
    main_print("Thank you for using another fine ");
    door_color(Colour::green, Background::black, Bold::on, Blink::off);
    main_print("Zentholm/Qivarro");
    door_color(Colour::white, Background::black, Bold::on, Blink::off);
    main_print(" product.\n");
    door_color(Colour::green, Background::black, Bold::on, Blink::off);
    main_print("Returning you to the BBS");
    for (Colour colour : {Colour::blue, Colour::green, Colour::cyan, Colour::red, Colour::magenta,
                          Colour::brown, Colour::white}) {
        door_color(colour, Background::black, Bold::on, Blink::off);
        main_print(" .");
        door_pause_ms(kDotPauseMs);
    }
}

// Shown to the sysop only, and left standing when the board takes over.
void closing_notice_show() {
    win_activate(status_window);
    win_close();
    win_activate(main_window);
    win_clear(win_base_attr());
    win_set_attr(text_attr(Colour::red, Background::black, Bold::on));
    win_printf("Brakmor v1.0 has ended and handed the caller back to the board.\n");
    win_printf("The caller's minutes went to Corvale.Tym, the visit to Brakmor.Log.\n");
    win_printf("For help with this door, read the brakmor(6) manual page and the\n");
    win_printf("README that came with it; report faults to whoever supplied your copy.\n");
    win_set_attr(text_attr(Colour::green, Background::black, Bold::on));
    win_printf("The latest version of Brakmor is to be had where this one came from;\n");
    win_printf("build it with make run, check it with make test.\n");
}

}  // namespace

// Once the record and the leaving entry are written, a caller who hangs up
// during the farewell has left normally, and the board hears so too.
void visit_end() {
    time_record_save();
    log_write("Leaving brakmor with %d minutes.\n", static_cast<int>(caller_info.minutes_left));
    carrier_lost_ends_normally(closing_notice_show);
    bottom_rows_clear();
    farewell();
    caller_line_drain();
    closing_notice_show();
    program_end(0);
}
