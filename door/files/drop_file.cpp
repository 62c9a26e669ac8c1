#include "door/files/drop_file.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_ops.hpp"
#include "common/program_end.hpp"
#include "common/text.hpp"
#include "door/files/dos_file.hpp"
#include "door/files/drop_readers.hpp"
#include "door/files/drop_text.hpp"

namespace {

constexpr const char* kDropFileName = "DORINFO1.DEF";
constexpr const char* kDoor32Name = "DOOR32.SYS";
constexpr const char* kDoorSysName = "DOOR.SYS";

// The drop file's twelve lines, and how many characters (line feed included)
// each read may take: a longer line leaves its rest to the next read, and
// every later line then moves down by one.
enum DropLine {
    kBoardName, kSysopFirstName, kSysopLastName, kPort, kSpeed, kUnused,
    kFirstName, kLastName, kLocation, kGraphics, kSecurityLevel, kMinutesLeft,
    kLineCount
};
constexpr std::size_t kReadLimit[kLineCount] = {79, 19, 19, 79, 79, 79, 79, 79, 79, 79, 79, 79};
constexpr std::size_t kLineSize = 80;

// Each line has its own buffer, empty at first: a file of fewer than twelve
// lines leaves the missing ones empty, so their fields come out empty or 0.
using DropLines = char[kLineCount][kLineSize];

bool is_text_line(int line) {
    return line == kFirstName || line == kLastName || line == kLocation;
}

void read_lines(dos::TextReader& file, DropLines& lines) {
    for (int line = 0; line < kLineCount; ++line) {
        const std::size_t length = file.read_line(lines[line], kReadLimit[line] + 1);
        if (length > 0 && is_text_line(line))  // a read that found nothing leaves its line
            drop_text_clean(lines[line], length);
    }
}

// The speed is the number in the first five characters ("300 BAUD" gives
// 300), kept whole, so 57600 stays 57600; 115200 is cut to 11520.
std::int32_t speed_from(const char* line) {
    return dos::leading_number(std::string_view(line).substr(0, 5));
}

// A name is its line up to the first blank or line end.
void cut_at_first_word_end(char* line) {
    line[std::strcspn(line, " \r\n")] = '\0';
}

void name_from(char* first, char* last, char (&name)[sizeof CallerInfo::name]) {
    cut_at_first_word_end(first);
    cut_at_first_word_end(last);
    const std::string full = std::string(first) + ' ' + last;
    name[full.copy(name, sizeof name - 1)] = '\0';  // cut at 35 characters
    text_proper_case(name);
}

// The location without its last character, the line feed of a whole line.
void location_from(char* line, char (&location)[sizeof CallerInfo::location]) {
    text_proper_case(line);
    std::size_t length = std::strlen(line);
    if (length > 0) line[length - 1] = '\0';
    std::snprintf(location, sizeof location, "%s", line);
}

void fill_caller_info(DropLines& lines) {
    caller_info.com_port = drop_port_from(lines[kPort]);
    caller_info.baud_rate = speed_from(lines[kSpeed]);
    name_from(lines[kFirstName], lines[kLastName], caller_info.name);
    location_from(lines[kLocation], caller_info.location);
    caller_info.ansi_off = lines[kGraphics][0] == '0' ? 1 : 0;
    caller_info.security_level = static_cast<std::int16_t>(dos::leading_number(lines[kSecurityLevel]));
    // The 16-bit count the board writes, widened; a larger number (65535 for
    // "unlimited") is held at the end of the range instead of wrapping.
    caller_info.minutes_left = dos::leading_number_16(lines[kMinutesLeft]);
    drop_visit.port_speed = caller_info.baud_rate;
}

[[noreturn]] void cannot_read(const char* path) {
    program_end(1,
                std::string("\n\n\bOops!  Brakmor could NOT read ") + path + "." +
                    "  Please be sure you are running Corvale correctly by reading the "
                    "documentation.\n\n",
                "brakmor: cannot read the drop file " + dos::full_path(path) + ": " +
                    file_ops::unreadable_reason(path));
}

// The one DORINFOx.DEF among dir's entries, or "" when there is none or more
// than one.
std::string single_node_drop_file(std::string_view dir, const std::vector<file_ops::DirectoryEntry>& entries) {
    std::string found;
    int count = 0;
    for (const file_ops::DirectoryEntry& entry : entries) {
        if (!entry.regular || !dos::name_matches(entry.name, "DORINFO?.DEF")) continue;
        found = entry.name;
        ++count;
    }
    return count == 1 ? dos::find_path_among(dir, entries, found) : std::string();
}

void dorinfo_read(dos::TextReader& file) {
    DropLines lines = {};
    read_lines(file, lines);
    fill_caller_info(lines);
}

// The node a DORINFOx.DEF is named after, for 1 to 9; 0 (unknown) past
// that, where boards differ (DORINFO0.DEF or DORINFOA.DEF for node 10).
std::int32_t dorinfo_node(std::string_view name) {
    constexpr std::size_t kNodeChar = 7;  // DORINFO?.DEF
    if (name.size() <= kNodeChar || name[kNodeChar] < '1' || name[kNodeChar] > '9')
        return 0;
    return name[kNodeChar] - '0';
}

// A drop file that is there, and when it was written; modified -1 when absent.
struct DropCandidate {
    std::string path;
    long long modified = -1;
};

DropCandidate candidate_at(const std::string& path) {
    return {path, file_ops::modified_ns(path)};
}

// A board writes one visit's drop files together, within this of each other.
constexpr long long kOneVisitNs = 2'000'000'000LL;

// The board writes this visit's files just before it starts the door, so the
// newest is this visit's; among those written with it, the first of
// candidates (in the order of preference) is read. "" when none is there.
std::string this_visits_file(const std::vector<DropCandidate>& candidates) {
    long long newest = -1;
    for (const DropCandidate& candidate : candidates)
        newest = std::max(newest, candidate.modified);
    for (const DropCandidate& candidate : candidates) {
        if (candidate.modified >= 0 && candidate.modified >= newest - kOneVisitNs)
            return candidate.path;
    }
    return {};
}

DropKind kind_of(const char* path) {
    const std::string_view name = dos::name_of(path);
    if (dos::name_matches(name, kDoor32Name)) return DropKind::door32;
    if (dos::name_matches(name, kDoorSysName)) return DropKind::door_sys;
    return DropKind::dorinfo;
}

// A name with both capital and small letters is as its owner spells it.
bool has_both_cases(std::string_view text) {
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    return std::any_of(text.begin(), text.end(), upper) && std::any_of(text.begin(), text.end(), lower);
}

}  // namespace


// A Ctrl-Z ends a DOOR32.SYS or DOOR.SYS, as the hand-back's rewrite takes it.
void drop_file_read(const char* path) {
    const DropKind kind = kind_of(path);
    dos::TextReader file(path, kind != DropKind::dorinfo);
    if (!file.is_open()) cannot_read(path);
    drop_visit = DropVisit{kind, path};
    if (drop_visit.kind == DropKind::door32)
        door32_read(file);
    else if (drop_visit.kind == DropKind::door_sys)
        door_sys_read(file);
    else
        dorinfo_read(file);
    if (drop_visit.kind == DropKind::dorinfo)
        drop_visit.node = dorinfo_node(dos::name_of(path));
}

// The path is never cut, however long the argument.
std::string drop_file_path(const char* argument) {
    std::string_view dir = argument[0] == '*' ? std::string_view() : std::string_view(argument);
    const std::vector<file_ops::DirectoryEntry> entries = file_ops::directory_entries(std::string(dir));
    const std::string dorinfo1 = dos::find_path_among(dir, entries, kDropFileName);
    std::vector<DropCandidate> candidates;
    for (const char* name : {kDoor32Name, kDoorSysName})
        candidates.push_back(candidate_at(dos::find_path_among(dir, entries, name)));
    const std::string node_file = single_node_drop_file(dir, entries);
    candidates.push_back(candidate_at(file_ops::exists(dorinfo1) || node_file.empty() ? dorinfo1 : node_file));
    const std::string chosen = this_visits_file(candidates);
    return chosen.empty() ? dorinfo1 : chosen;
}

std::string drop_whole_line_read(dos::TextReader& file) {
    std::string line;
    char piece[kLineSize];
    for (std::size_t length; (length = file.read_line(piece, sizeof piece)) > 0;) {
        line.append(piece, length);  // a NUL in the line is kept, for the cleaning to show
        if (line.ends_with('\n')) {
            line.pop_back();
            break;
        }
    }
    return line;
}

void drop_line_skip(dos::TextReader& file) {
    for (int c = file.read_byte(); c >= 0 && c != '\n'; c = file.read_byte()) {
    }
}

std::int16_t drop_port_from(std::string_view line) {
    const char digit[2] = {line.size() > 3 ? line[3] : '\0', '\0'};
    return static_cast<std::int16_t>(dos::leading_number(digit));
}

void drop_name_from(std::string line, char (&name)[sizeof CallerInfo::name]) {
    drop_text_clean(line);
    line.resize(drop_text_fit(line, sizeof name - 1));
    std::snprintf(name, sizeof name, "%s", line.c_str());
    if (!has_both_cases(line))
        text_proper_case(name);
}
