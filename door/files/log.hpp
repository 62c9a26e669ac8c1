#pragma once
// Brakmor.Log and Corvale.Tym in the current directory.

#include <cstdint>
#include <string_view>

// Appends a row of 64 asterisks to Brakmor.Log: where a visit's entries begin.
void log_start();
// Appends one entry to Brakmor.Log: the local time stamp, a blank and the
// formatted message (255 characters at most), which brings its own line feed.
[[gnu::format(printf, 1, 2)]] void log_write(const char* format, ...);
// A line for the sysop about the visit's files (what went wrong, where, and
// what the door did instead): an entry in Brakmor.Log and a line in the
// system log. No line end in text.
void log_notice(std::string_view text);
// Replaces Corvale.Tym with the one record "name (40 wide) TIME = minutes";
// false when it cannot be written.
bool time_record_write(const char* name, std::int32_t minutes);
