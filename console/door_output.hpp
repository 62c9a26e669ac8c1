#pragma once
// Output to the caller and the local window at once.

#include <cstdint>

#include "screen/colours.hpp"
#include "screen/screen.hpp"

// Sends text to the caller and echoes it in window, watching the carrier and
// the keyboards; 0 when all of it went out (or window is none), else the
// abort key that stopped it.
std::uint16_t door_print(const char* text, const char* abort_keys, WinHandle window);
// Sets the colour on both screens: the whole ANSI state to the caller, the
// attribute of the active window locally.
void door_color(Colour colour, Background background, Bold bold, Blink blink);
// Moves the cursor on both screens to 1-based row and col, leaving no trace
// of the sequence on the local screen.
void door_goto(int row, int col);
