#pragma once
// The reference for a key's way through a pty and back: /bin/cat on a raw
// pseudo-terminal echoes each byte as soon as it reads it.

#include <sys/types.h>

#include <optional>

#include "tests/e2e/pty.hpp"

namespace bench {

class CatOnPty {
public:
    CatOnPty() = default;
    ~CatOnPty();  // kills and reaps cat
    CatOnPty(const CatOnPty&) = delete;
    CatOnPty& operator=(const CatOnPty&) = delete;

    bool start();
    pid_t pid() const { return pid_; }
    // Microseconds from writing one byte to reading it back; nullopt when it
    // does not come back within a second.
    std::optional<double> echo_us();

private:
    std::optional<e2e::Pty> pty_;
    pid_t pid_ = -1;
};

}  // namespace bench
