#pragma once
// The sysop's hot keys: the chat, the status bar's views, a minute more or less.

#include <cstdint>

// Acts on a hot key; returns 0 for a hot key it acted on, else the key unchanged.
std::uint16_t door_hotkey(std::uint16_t key);
// Installs door_hotkey as what every local key passes through (the start-up does).
void hotkeys_install();
