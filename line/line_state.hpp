#pragma once
// The line layer's program-wide state, all of it, beside port_index
// (line/port.hpp), which is defined with it. line_reset (line_driver.hpp)
// puts all of it back as at program start.

#include <memory>
#include <string>

#include "common/reset_atomic.hpp"
#include "line/line_driver.hpp"
#include "line/stall_wait.hpp"

namespace line {

struct LineState {
    std::unique_ptr<LineDriver> installed;  // the port layer's line
    LineOpener opener = nullptr;            // nullptr: line_open
    std::string open_advice;                // the last line_open's advice
    std::string open_report;                // the last refused handle, for the system log
    StallWait* stall_wait = nullptr;        // nullptr: poll for a second
    std::string console_list;               // "": the kernel's list of active consoles
    // The self-pipe that wakes the wait on a signal, and what the signals said.
    int signal_pipe[2] = {-1, -1};
    ResetAtomic<bool> hung_up;
    ResetAtomic<bool> interrupted;
    ResetAtomic<bool> resized;
};

extern LineState line_state;

}  // namespace line
