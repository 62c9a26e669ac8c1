#pragma once
// Input from both keyboards, the idle-minute countdown and the hot keys.

#include <cstdint>

#include "screen/screen.hpp"

extern std::int32_t last_minute_tick;

std::uint16_t door_poll_key();
int door_input(char* buffer, std::uint16_t max_length, int mode, WinHandle window);
std::uint16_t door_hotkey(std::uint16_t key);
// One check of the idle-minute rule: a minute off when more than 60 seconds
// have passed since last_minute_tick. Returns true when a minute was taken.
bool minute_due_charge();
