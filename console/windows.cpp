/*
 * Splits the screen into a 23-row main window above a two-row status bar, and sends main-window
 * text through the door's output.
 */
#include "console/windows.hpp"

#include "console/door_output.hpp"

bool door_windows_open() {
    main_window = win_open(0, 0, 22, 79, kNoFrame, kMainAttr, kMainAttr);
    // A handle of 0 means the window did not open.
    if (main_window == 0)
        return false;
    status_window = win_open(23, 0, 24, 79, kNoFrame, kStatusAttr, kStatusAttr);
    if (status_window == 0)
        return false;
    win_activate(main_window);
    return true;
}

void main_print(const char* text) {
    door_print(text, nullptr, main_window);
}

void clear_both_screens() {
    win_activate(main_window);
    door_sequence("\x1b[2J\x1b[H", {LocalEffect::clear_window});
}
