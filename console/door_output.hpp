#pragma once
// Output to the caller and the local window at once.

#include <cstdint>

#include "screen/screen.hpp"

// Prints text to the caller and into the window; with abort keys, the key
// that stopped it (0 when none did).
std::uint16_t door_print(const char* text, const char* abort_keys, WinHandle window);
void door_color(int colour, int background, int bold, int blink);
// Moves the cursor on both screens, row and column counted from 1.
void door_goto(int row, int col);

// What an escape sequence does to the active window once the caller has it.
struct LocalEffect {
    enum Kind { none, cursor_to, clear_window, clear_to_line_end } kind = none;
    int row = 0;  // cursor_to: the window's row and column, from 0
    int col = 0;
};

// Sends an escape sequence to the caller as door_print sends text (the same
// carrier rule, hot keys acted on), leaves no trace of its bytes locally,
// and applies its effect to the active window instead.
void door_sequence(const char* sequence, LocalEffect effect);
