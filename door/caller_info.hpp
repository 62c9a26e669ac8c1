#pragma once
// The caller's particulars from the drop file, and the minutes account that
// every part of the door shares (caller_info.minutes_left).

#include <cstdint>

struct CallerInfo {
    char name[36] = {};       // "First Last", proper-cased, at most 35 chars
    char location[80] = {};   // proper-cased, at most 78 chars
    std::int16_t port_index = 0;   // COM number, 0 for a local run
    std::int32_t baud_rate = 0;    // kept whole: 57600 shows as 57600
    std::int16_t ansi_off = 0;
    std::int16_t security_level = 0;
    std::int32_t minutes_left = 0;
    std::int32_t minutes_at_start = 0;  // as the drop file gave them
    std::int32_t minutes_idle = 0;      // charged for waiting, not won or lost in play
};

extern CallerInfo caller_info;
