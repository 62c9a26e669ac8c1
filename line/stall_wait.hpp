#pragma once
// How the line waits while the caller takes none of its output: up to a
// second for the descriptor to take more, or a signal. The frozen-line limit
// is judged on the monotonic clock between these waits, so a door on a
// clock of its own (the stepped door, tests) installs a wait that moves it.

namespace line {

class StallWait {
public:
    virtual ~StallWait() = default;
    virtual void wait_writable(int fd) = 0;
};

// nullptr: poll(2) for the descriptor and the signal pipe, a second at most.
void stall_wait_install(StallWait* wait);

}  // namespace line
