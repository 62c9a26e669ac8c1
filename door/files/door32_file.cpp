#include <cstdint>
#include <string>

#include "door/files/drop_file.hpp"
#include "door/files/drop_readers.hpp"

namespace {

// DOOR32.SYS, one field a line.
enum Door32Line {
    kCommType, kCommHandle, kBaudRate, kBoardName, kUserNumber, kRealName, kHandle,
    kSecurityLevel, kMinutesLeft, kEmulation, kNode, kLineCount
};

// A handle past the range of descriptors (held at the end of the 32-bit
// range when read) or below it is no descriptor of this process.
std::int32_t handle_from(const std::string& line) {
    const std::int32_t handle = dos::leading_number(line);
    return handle < 0 || handle == INT32_MAX ? -1 : handle;
}

}  // namespace

// Any comm type but 0 stands for COM1, whose setting may override the handle.
void door32_read(dos::TextReader& file) {
    std::string lines[kLineCount];
    for (auto& line : lines)
        line = drop_whole_line_read(file);
    drop_visit.comm_type = dos::leading_number(lines[kCommType]);
    drop_visit.comm_handle = handle_from(lines[kCommHandle]);
    caller_info.com_port = drop_visit.comm_type == 0 ? 0 : 1;
    caller_info.baud_rate = dos::leading_number(lines[kBaudRate]);
    drop_visit.port_speed = caller_info.baud_rate;
    drop_name_from(lines[kRealName], caller_info.name);
    caller_info.location[0] = '\0';
    caller_info.security_level = dos::leading_number_16(lines[kSecurityLevel]);
    caller_info.minutes_left = dos::leading_number_16(lines[kMinutesLeft]);
    caller_info.ansi_off = lines[kEmulation].starts_with('0') ? 1 : 0;
    drop_visit.node = dos::leading_number(lines[kNode]);
}
