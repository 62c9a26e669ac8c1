#include "door/files/minutes_handback.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_ops.hpp"
#include "door/files/caller_info.hpp"
#include "door/files/dos_file.hpp"
#include "door/files/drop_file.hpp"
#include "door/files/drop_readers.hpp"

namespace {

constexpr const char* kModUserName = "MODUSER.DAT";

std::string drop_directory() {
    return dos::directory_of(drop_visit.path);
}

std::string moduser_path() {
    return dos::find_path(drop_directory(), kModUserName);
}

// Eight empty lines: a digit on line 2 would set the caller's security
// level and a hex digit on line 8 the expiry date. Line 9 is added to the
// caller's minute bank.
bool moduser_write() {
    return dos::replace_text(moduser_path(), "\n\n\n\n\n\n\n\n" + std::to_string(minutes_credit()) + "\n");
}

// DOOR.SYS split after each line feed: every line keeps its own line end.
struct Line {
    std::string_view text;
    std::string_view end;
};

std::vector<Line> lines_of(std::string_view bytes) {
    std::vector<Line> lines;
    while (!bytes.empty()) {
        std::size_t stop = bytes.find('\n');
        std::size_t next = stop == std::string_view::npos ? bytes.size() : stop + 1;
        std::string_view whole = bytes.substr(0, next);
        std::size_t text_size = whole.size();
        while (text_size > 0 && (whole[text_size - 1] == '\n' || whole[text_size - 1] == '\r')) --text_size;
        lines.push_back({whole.substr(0, text_size), whole.substr(text_size)});
        bytes.remove_prefix(next);
    }
    return lines;
}

// The number of a DOOR.SYS line plus delta, held to the 32-bit range.
std::int32_t plus(const Line& line, std::int64_t delta) {
    return dos::saturated_32(std::int64_t{dos::leading_number(line.text)} + delta);
}

// Line 42 is the minute bank as a number of its own: the credit is added to
// it, and it never goes below 0. Lines 18 and 19, the seconds and minutes
// left, get the credit added to their own numbers, which may be wider than
// the door's 16-bit count (99999 for a caller without a limit). Every other
// byte is copied as it is.
std::string door_sys_rewritten(const std::vector<Line>& lines) {
    const std::int64_t credit = minutes_credit();
    std::string out;
    for (std::size_t number = 1; number <= lines.size(); ++number) {
        const Line& line = lines[number - 1];
        if (number == door_sys_line::kSecondsLeft)
            out += std::to_string(plus(line, credit * 60));
        else if (number == door_sys_line::kMinutesLeft)
            out += std::to_string(plus(line, credit));
        else if (number == door_sys_line::kMinuteBank)
            out += std::to_string(std::max(0, plus(line, credit)));
        else
            out += line.text;
        out += line.end;
    }
    return out;
}

// A DOOR.SYS of the short form has no minute bank and is left alone.
bool door_sys_write() {
    std::string bytes;
    if (!dos::read_bytes(drop_visit.path, bytes))
        return false;
    const std::vector<Line> lines = lines_of(bytes);
    if (lines.size() < door_sys_line::kMinuteBank)
        return true;
    return dos::replace_bytes_keeping_mode(drop_visit.path, door_sys_rewritten(lines));
}

}  // namespace

bool handback_wanted() {
    const char* setting = std::getenv("BRAKMOR_HANDBACK");
    return setting && std::string_view(setting) == "1" && drop_visit.kind != DropKind::dorinfo;
}

void handback_prepare() {
    if (!handback_wanted() || drop_visit.kind != DropKind::door32)
        return;
    const std::string path = moduser_path();
    file_ops::remove(path);
}

bool handback_write() {
    if (!handback_wanted())
        return true;
    return drop_visit.kind == DropKind::door32 ? moduser_write() : door_sys_write();
}
