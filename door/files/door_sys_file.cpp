/*
 * Fills caller_info and drop_visit from the first 20 lines of a DOOR.SYS drop file. The lines are
 * first taken in order into an array, then converted field by field. The conversions could run in
 * any order but for the port speed, which falls back on baud_rate and so must follow it.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/text.hpp"
#include "door/files/drop_file.hpp"
#include "door/files/drop_readers.hpp"
#include "door/files/drop_text.hpp"

namespace {

// The lines of DOOR.SYS the door takes, numbered from 1 as the format is;
// line 14, the caller's password, is never read into memory.
constexpr int kPortLine = 1;
constexpr int kSpeedLine = 2;
constexpr int kNodeLine = 4;
constexpr int kLockedSpeedLine = 5;
constexpr int kNameLine = 10;
constexpr int kLocationLine = 11;
constexpr int kPasswordLine = 14;
constexpr int kSecurityLine = 15;
constexpr int kGraphicsLine = 20;
constexpr int kLastLineRead = kGraphicsLine;
constexpr std::size_t kLocationMax = 78;

// The locked port speed when the board gives one, else the caller's.
std::int32_t port_speed_from(const std::string& locked, std::int32_t shown) {
    const std::int32_t speed = dos::leading_number(locked);
    // An empty or non-numeric line reads as 0 and falls back too: "0" with 2400 shown gives 2400.
    return speed > 0 ? speed : shown;
}

void location_from(std::string line) {
    drop_text_clean(line);
    line.resize(std::min(line.size(), kLocationMax));
    std::snprintf(caller_info.location, sizeof caller_info.location, "%s", line.c_str());
    text_proper_case(caller_info.location);
}

}  // namespace

void door_sys_read(dos::TextReader& file) {
    // One spare element lets the line number be the index; element 0 and the password's stay
    // empty.
    std::string lines[kLastLineRead + 1];
    for (int number = 1; number <= kLastLineRead; ++number) {
        if (number == kPasswordLine)
            drop_line_skip(file);
        else
            lines[number] = drop_whole_line_read(file);
    }
    caller_info.com_port = drop_port_from(lines[kPortLine]);
    caller_info.baud_rate = dos::leading_number(lines[kSpeedLine]);
    drop_visit.port_speed = port_speed_from(lines[kLockedSpeedLine], caller_info.baud_rate);
    drop_name_from(lines[kNameLine], caller_info.name);
    location_from(lines[kLocationLine]);
    caller_info.security_level = dos::leading_number_16(lines[kSecurityLine]);
    // Held to 16 bits: 40000 becomes 32767 instead of wrapping negative.
    caller_info.minutes_left = dos::leading_number_16(lines[door_sys_line::kMinutesLeft]);
    // Only a line beginning with capital NG turns ANSI off; an empty one leaves it on.
    caller_info.ansi_off = lines[kGraphicsLine].starts_with("NG") ? 1 : 0;
    drop_visit.node = dos::leading_number(lines[kNodeLine]);
}
