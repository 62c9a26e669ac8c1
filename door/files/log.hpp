#pragma once
// Brakmor.Log and Corvale.Tym in the current directory.

#include <cstdint>

void log_start();
[[gnu::format(printf, 1, 2)]] void log_write(const char* format, ...);
bool time_record_write(const char* name, std::int32_t minutes);
