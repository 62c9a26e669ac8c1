#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/files/caller_info.hpp"
#include "door/files/dos_file.hpp"

// Which kind of drop file the board wrote for this visit, and what of it the
// line and the end of the visit need.
enum class DropKind { dorinfo, door32, door_sys };

struct DropVisit {
    DropKind kind = DropKind::dorinfo;
    std::string path;              // the drop file read
    std::int32_t comm_type = -1;   // DOOR32.SYS line 1: 0 local, 1 serial, 2 socket
    std::int32_t comm_handle = -1; // DOOR32.SYS line 2: the descriptor handed over
    std::int32_t port_speed = 0;   // what a serial port is set to
    std::int32_t node = 0;         // the board's node number; 0 when it names none
};

extern DropVisit drop_visit;

// Reads the drop file at path into caller_info and drop_visit, by the kind
// its name says; ends the program with exit code 1 and the two messages when
// it cannot be opened.
void drop_file_read(const char* path);
// The drop file's path for the program's argument: the current directory for
// "*...", else the argument's directory joined with "/". Of the drop files
// there (DOOR32.SYS, DOOR.SYS, and DORINFO1.DEF or else the one DORINFOx.DEF)
// the newest is this visit's; of those written within 2 s of it, DOOR32.SYS
// comes first, then DOOR.SYS, then the DORINFO file. With none of them, the
// DORINFO1.DEF path.
std::string drop_file_path(const char* argument);

// A whole line however long, its line end removed; "" past the end.
std::string drop_whole_line_read(dos::TextReader& file);
// Passes over a line without keeping any of it.
void drop_line_skip(dos::TextReader& file);
// The caller's name from a line that holds it whole: its control bytes made
// '?', cut to 35 bytes (never inside a UTF-8 character), inner blanks kept;
// kept as written when it has both capital and small letters, else
// capitalised word by word.
void drop_name_from(std::string line, char (&name)[sizeof CallerInfo::name]);
// The COM number of a port line such as "COM1" or "COM1:": its fourth
// character alone, 0 (a local run) when that is no digit.
std::int16_t drop_port_from(std::string_view line);
