#pragma once
// Output to the caller and the local window at once.

#include <cstdint>

#include "screen/colours.hpp"
#include "screen/screen.hpp"

// The bright variant of a colour, and blinking text.
enum class Bold : bool { off, on };
enum class Blink : bool { off, on };

std::uint16_t door_print(const char* text, const char* abort_keys, WinHandle window);
void door_color(Colour colour, Background background, Bold bold, Blink blink);
void door_goto(int row, int col);
