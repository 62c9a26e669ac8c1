#include "console/status_bar.hpp"

#include <cstdio>
#include <utility>

#include "console/console_state.hpp"
#include "console/windows.hpp"
#include "door/files/caller_info.hpp"
#include "common/program_end.hpp"
#include "line/port.hpp"

namespace {

void show_key_help() {
    win_print_centered(0, kStatusAttr,
                       "<INS>=User Stats - <DEL>=Program Info - <HOME>=Help Screen - <ALT-C>=Chat Mode");
    win_print_centered(1, kStatusAttr, "<UPARROW>=TimeLeft+1 - <DOWNARROW>=TimeLeft-1");
}

// The first line fills row 0 exactly, so the second begins on row 1.
void show_program_info() {
    win_printf("%-80s", "Brakmor version 1.0, by the Zentholm Software Development Group");
    win_printf("%s", "Copyright the Zentholm Software Development Group. All rights reserved.");
}

// The caller's name, place, speed and port; graphics, level and minutes.
void show_caller() {
    char first[128];
    std::snprintf(first, sizeof first, "'%.25s' from '%.25s' on at %dbps - COM%d",
                  caller_info.name, caller_info.location,
                  static_cast<int>(caller_info.baud_rate), port_index + 1);
    // Long names and a fast line can make the first line longer than the bar:
    // it is cut at the edge, so that it never pushes the second line off.
    win_printf("%.80s", first);
    win_goto(1, 0);
    win_printf("Graphics: %s  SecLvl = %d  TimeLeft = %ld", caller_info.ansi_off ? "Off" : "On",
               caller_info.security_level, static_cast<long>(caller_info.minutes_left));
}

}  // namespace

int status_bar_show(StatusView view) {
    const WinHandle noted = win_handle();
    if (win_activate(status_window) != 0)
        return -1;  // no status window: draw nothing rather than in another
    win_set_attr(kStatusAttr);
    win_goto(0, 0);
    win_clear(win_base_attr());
    if (view == StatusView::key_help)
        show_key_help();
    else if (view == StatusView::program)
        show_program_info();
    else
        show_caller();
    return win_activate(noted);
}

// The message waits in ProgramEnd until main has given the terminal back.
void carrier_lost() {
    if (void (*closing)() = std::exchange(console_state.recorded_end, nullptr)) {
        closing();
        program_end(0);
    }
    win_close_all();
    program_end(2, "\n\n\bUser dropped carrier!\n");
}

void carrier_lost_ends_normally(void (*closing)()) {
    console_state.recorded_end = closing;
}
