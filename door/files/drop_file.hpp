#pragma once

#include <string>

#include "door/files/caller_info.hpp"

// Reads the drop file at path into caller_info; ends the program with exit
// code 1 and the two messages when it cannot be opened.
void drop_file_read(const char* path);
// The drop file's path for the program's argument: the current directory for
// "*...", else the argument's directory joined with "/". A directory without
// DORINFO1.DEF but exactly one DORINFOx.DEF gives that one.
std::string drop_file_path(const char* argument);
