#pragma once
// Pseudo-terminals for the sysop's console and the caller's line.

#include <optional>
#include <string>

#include "tests/e2e/unique_fd.hpp"

namespace e2e {

struct Pty {
    UniqueFd master;  // non-blocking, closed on exec
    UniqueFd slave;   // the harness's own hold on the slave, closed on exec
    std::string slave_path;
};

// A new pty of the given size; nullopt when the machine has none to give.
std::optional<Pty> pty_open(int rows, int cols);
bool pty_available();

}  // namespace e2e
