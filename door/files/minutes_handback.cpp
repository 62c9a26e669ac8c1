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
#include "door/files/files_state.hpp"
#include "door/files/log.hpp"

namespace {

constexpr const char* kModUserName = "MODUSER.DAT";
constexpr char kCtrlZ = 0x1A;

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

// What follows the first Ctrl-Z is no line of the file: it is copied after
// the last one as it is.
std::size_t dos_end_of(std::string_view bytes) {
    return std::min(bytes.find(kCtrlZ), bytes.size());
}

// A link is never followed: whoever can write the node directory could
// otherwise have another file rewritten. A DOOR.SYS of the short form has no
// minute bank and is left alone.
bool door_sys_write() {
    if (file_ops::is_symbolic_link(drop_visit.path)) {
        log_notice("DOOR.SYS " + dos::full_path(drop_visit.path) +
                   " is a symbolic link; it is not followed, and nothing is handed back");
        return false;
    }
    std::string bytes;
    if (!dos::read_bytes(drop_visit.path, bytes))
        return false;
    const std::string_view all(bytes);
    const std::vector<Line> lines = lines_of(all.substr(0, dos_end_of(all)));
    if (lines.size() < door_sys_line::kMinuteBank)
        return true;
    const std::string rewritten = door_sys_rewritten(lines) + std::string(all.substr(dos_end_of(all)));
    return dos::replace_bytes_keeping_mode(drop_visit.path, rewritten);
}

bool is_leftover(std::string_view name) {
    return dos::is_temporary_of(name, "DOOR.SYS") || dos::is_temporary_of(name, kModUserName);
}

// Files a rewrite killed between its write and its rename left beside the
// board's files; one may hold the caller's password.
void leftovers_remove() {
    const std::string dir = drop_directory();
    for (const file_ops::DirectoryEntry& entry : file_ops::directory_entries(dir)) {
        if (is_leftover(entry.name))
            file_ops::remove(dos::find_path(dir, entry.name));
    }
}

// An old MODUSER.DAT that cannot be removed is emptied, which the board
// applies as nothing; one that cannot be either keeps this visit from
// handing back, so that the board never credits this caller with it.
void moduser_clear() {
    const std::string path = moduser_path();
    if (!file_ops::exists(path) && !file_ops::is_symbolic_link(path))
        return;
    if (file_ops::remove(path) || file_ops::empty_in_place(path))
        return;
    door_files_state.handback_blocked = true;
    log_notice(std::string(kModUserName) + " " + dos::full_path(path) +
               " can be neither removed nor emptied; this visit hands nothing back");
}

}  // namespace

bool handback_wanted() {
    const char* setting = std::getenv("BRAKMOR_HANDBACK");
    return setting && std::string_view(setting) == "1" && drop_visit.kind != DropKind::dorinfo;
}

void handback_prepare() {
    leftovers_remove();
    if (handback_wanted() && drop_visit.kind == DropKind::door32)
        moduser_clear();
}

bool handback_write() {
    if (!handback_wanted())
        return true;
    if (door_files_state.handback_blocked)
        return false;
    return drop_visit.kind == DropKind::door32 ? moduser_write() : door_sys_write();
}
