#pragma once
// Starting a program the way a board starts a door: a session of its own,
// a terminal as its controlling terminal, a clean environment.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The descriptor number a socket handed to the child gets (fd:N).
constexpr int kInheritedFd = 3;
// The number the stepped door's control socket gets (BRAKMOR_STEP_FD).
constexpr int kControlFd = 4;

struct Launch {
    std::string program;
    std::vector<std::string> args;  // after the program name
    std::vector<std::string> env;   // NAME=value, the whole environment
    std::string cwd;
    std::string terminal;     // path of the pty slave for stdin and stdout
    std::string stderr_path;  // standard error goes to this file
    int inherited = -1;       // becomes kInheritedFd in the child when set
    int control = -1;         // becomes kControlFd in the child when set
};

// Forks and execs; the child's pid, or -1.
pid_t launch(const Launch& how);

// Raw wait status once the child has ended, nullopt while it runs.
std::optional<int> reap(pid_t pid);

// "exit code N" or "killed by signal N".
std::string describe_status(int wait_status);

}  // namespace e2e
