#pragma once
// A line for the sysop where a board hides the door's console: the system
// log (ident "brakmor", facility user) and, where standard error is a file
// of its own, standard error too. Under a standard-I/O board both standard
// streams are the caller's line, which must never see a path.

#include <functional>
#include <string_view>

// Writes line to the system log alone.
void system_log(std::string_view line);
// Writes line to the system log, and to standard error when standard error
// is open and is not the same file as standard output.
void system_report(std::string_view line);
// Makes sink receive every system-log line instead of the system log
// (tests); an empty sink: the system log again.
void system_log_install(std::function<void(std::string_view)> sink);
