#include <string>

#include "door/files/drop_file.hpp"
#include "door/files/drop_readers.hpp"

namespace {

// DOOR32.SYS, one field a line.
enum Door32Line {
    kCommType, kCommHandle, kBaudRate, kBoardName, kUserNumber, kRealName, kHandle,
    kSecurityLevel, kMinutesLeft, kEmulation, kNode, kLineCount
};

}  // namespace

// Any comm type but 0 stands for COM1, whose setting may override the handle.
void door32_read(dos::TextReader& file) {
    std::string lines[kLineCount];
    for (auto& line : lines)
        line = drop_whole_line_read(file);
    drop_visit.comm_type = dos::leading_number(lines[kCommType]);
    drop_visit.comm_handle = dos::leading_number(lines[kCommHandle]);
    caller_info.com_port = drop_visit.comm_type == 0 ? 0 : 1;
    caller_info.baud_rate = dos::leading_number(lines[kBaudRate]);
    drop_visit.port_speed = caller_info.baud_rate;
    drop_name_from(lines[kRealName], caller_info.name);
    caller_info.location[0] = '\0';
    caller_info.security_level = static_cast<std::int16_t>(dos::leading_number(lines[kSecurityLevel]));
    caller_info.minutes_left = dos::leading_number_16(lines[kMinutesLeft]);
    caller_info.ansi_off = lines[kEmulation].starts_with('0') ? 1 : 0;
    drop_visit.node = dos::leading_number(lines[kNode]);
}
