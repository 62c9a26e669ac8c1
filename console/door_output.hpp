#pragma once
// Output to the caller and the local window at once.

#include <cstdint>

#include "screen/screen.hpp"

std::uint16_t door_print(const char* text, const char* abort_keys, WinHandle window);
void door_color(int colour, int background, int bold, int blink);
void door_goto(int row, int col);
