#pragma once
// The lines for the sysop about a start-up failure, for program_end's
// report: what failed, and the directory, file or setting it comes from.

#include <string>

// The program was given argc - 1 arguments instead of one.
std::string startup_report_usage(int argc);
// The caller's line the drop file names could not be opened.
std::string startup_report_line();
// Something the drop file of this visit brought about: what.
std::string startup_report_drop_file(const std::string& what);
