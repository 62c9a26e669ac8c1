#pragma once
// The caller's particulars from the drop file, and the minutes account that
// every part of the door shares (caller_info.minutes_left).

#include <cstdint>

struct CallerInfo {
    char name[36] = {};       // "First Last", proper-cased, at most 35 chars
    char location[80] = {};   // proper-cased, at most 78 chars
    std::int16_t com_port = 0;     // COM number, 0 for a local run
    std::int32_t baud_rate = 0;    // kept whole: 57600 shows as 57600
    std::int16_t ansi_off = 0;
    std::int16_t security_level = 0;
    std::int32_t minutes_left = 0;
};

extern CallerInfo caller_info;

// What moved the caller's minutes: waiting, a shot or a hit, or the sysop.
enum class MinuteCause { idle, play, sysop };

// Adds delta (negative to take) to caller_info.minutes_left. Every change
// after the drop file is read goes through here.
void minutes_change(std::int32_t delta, MinuteCause cause);
// The net change from play and the sysop's keys since start-up: what the
// visit gave or took, the idle minutes left out.
std::int32_t minutes_credit();

// Puts the files layer's program-wide state (door/files/files_state.hpp:
// caller, settings, drop file, credit, temporary names) back as at program start.
void door_files_reset();
