#pragma once

#include <cstdint>

struct GameSettings {
    std::int16_t minutes_per_shot = 0;
    std::int16_t gun_values[5] = {};
};

extern GameSettings game_settings;

// Reads Brakmor.Cfg from the current directory; keeps the start values when
// it cannot be opened, and says so to the log and the system log.
void config_read();
