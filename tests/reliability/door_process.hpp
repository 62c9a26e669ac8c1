#pragma once
// The door's process as the kernel shows it in /proc: found beside a run by
// its working directory, weighed by its peak memory, watched for the line.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace e2e {

// The program started by this test process (it is our child and has exec'd
// the door) that works in dir; waits up to timeout for it to appear.
std::optional<pid_t> door_pid(const std::filesystem::path& dir,
                              std::chrono::milliseconds timeout = std::chrono::milliseconds{5000});

// Peak resident memory so far (VmHWM) in KiB; -1 once the process is gone.
long peak_memory_kb(pid_t pid);

// Bytes the process has taken in with read(2) so far (rchar); -1 once gone.
long long bytes_read(pid_t pid);

// True once the process holds a terminal other than its own (the sysop's),
// or a socket other than a stepped door's control socket: the caller's
// line is open.
bool holds_caller_line(pid_t pid);

// Waits for holds_caller_line; false when it did not come within timeout.
bool wait_caller_line_open(pid_t pid, std::chrono::milliseconds timeout = std::chrono::milliseconds{5000});

}  // namespace e2e
