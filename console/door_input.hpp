#pragma once
// Input from both keyboards, the idle-minute countdown and the hot keys.

#include <cstdint>

#include "screen/screen.hpp"

extern std::int32_t last_minute_tick;

std::uint16_t door_poll_key();
// How door_input stores and echoes what is typed: as typed, upper or lower
// case, proper case for the whole text, or stored as typed and echoed as '#'.
enum class InputMode : int { as_typed = 0, upper = 1, lower = 2, proper = 3, hidden = 4 };

int door_input(char* buffer, std::uint16_t max_length, InputMode mode, WinHandle window);
// One check of the idle-minute rule: a minute off when more than 60 seconds
// have passed since last_minute_tick. Returns true when a minute was taken.
bool minute_due_charge();
