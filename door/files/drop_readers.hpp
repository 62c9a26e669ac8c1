#pragma once
// The readers of the drop-file kinds besides DORINFO, behind drop_file_read.

#include <cstddef>

#include "door/files/dos_file.hpp"

// The DOOR.SYS lines that both its reading and the minutes' hand-back know,
// numbered from 1 as the format is.
namespace door_sys_line {
constexpr std::size_t kSecondsLeft = 18;
constexpr std::size_t kMinutesLeft = 19;
constexpr std::size_t kMinuteBank = 42;
}  // namespace door_sys_line

// DOOR32.SYS into caller_info and drop_visit.
void door32_read(dos::TextReader& file);
// DOOR.SYS into caller_info and drop_visit; its password line is passed over.
void door_sys_read(dos::TextReader& file);
