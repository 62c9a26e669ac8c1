#pragma once
// The system's own console, which a COM port's default device may be (the
// first serial port of most virtual machines): it is never taken for the
// caller's line unless the sysop names it.

#include <string>

namespace line {

// Whether the device at path (such as /dev/ttyS0) is one of the consoles the
// kernel lists as active; false when the list cannot be read.
bool is_system_console(const std::string& path);

// Reads the list of active consoles from path instead of
// /sys/class/tty/console/active; "" goes back to that one. For tests.
void system_console_list_set(const std::string& path);

}  // namespace line
