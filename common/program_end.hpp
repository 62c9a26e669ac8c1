#pragma once
// The one way out of the program. Deep code calls program_end; main catches
// ProgramEnd, lets the stack restore the terminals, prints the message on the
// sysop's normal screen and returns the code.

#include <string>

struct ProgramEnd {
    int code;
    std::string message;  // for standard output, after the terminal is restored
};

// Ends the program with exit code, message printed once the terminals are
// given back. Does not return.
[[noreturn]] void program_end(int code, std::string message = {});
// Writes message to standard output at once: the closing message of a door
// whose sysop has no terminal to show it on.
void program_end_print(const std::string& message);
