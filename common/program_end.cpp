/*
 * Ends the program by an exception, so that unwinding runs destructors before the catch in main.
 */
#include "common/program_end.hpp"

#include <cstdio>
#include <utility>

void program_end(int code, std::string message, std::string report) {
    throw ProgramEnd{code, std::move(message), std::move(report)};
}

void program_end_print(const std::string& message) {
    std::fputs(message.c_str(), stdout);
    std::fflush(stdout);
}
