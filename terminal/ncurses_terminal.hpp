#pragma once
// The sysop's terminal behind the screen's LocalTerminal seam, described by
// ncursesw's terminfo: raw keys, the size the kernel reports, and frames
// through a descriptor that never blocks.

#include <string>

namespace screen {

// Start the ncursesw backend on the process's terminal when standard input
// and output are one; headless otherwise. screen_init leaves the console
// headless, so that messages before the visit's screens go to a plain
// terminal and a line on standard input and output keeps it to itself.
// Returns why the console cannot be used ("" when it can): headless, or a
// terminal that cannot be drawn on.
std::string terminal_open_default();
// Back to the state before the first terminal_open_default: the terminate
// handler as it was. For tests.
void terminal_reset();

}  // namespace screen
