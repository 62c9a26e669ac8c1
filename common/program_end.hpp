#pragma once
// The one way out of the program. Deep code calls program_end; main catches
// ProgramEnd, lets the stack restore the terminals, prints the message on the
// sysop's normal screen and returns the code.

#include <string>

struct ProgramEnd {
    int code;
    std::string message;  // for standard output, after the terminal is restored
    std::string report;   // for the sysop where the console is hidden: what failed, where
};

// Ends the program with exit code, message printed once the terminals are
// given back; a report goes to the system log (and a standard error of its
// own) too. Does not return.
[[noreturn]] void program_end(int code, std::string message = {}, std::string report = {});
// Writes message to standard output at once: the closing message of a door
// whose sysop has no terminal to show it on.
void program_end_print(const std::string& message);
