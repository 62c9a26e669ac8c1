#pragma once
// The wait that ends every empty pass of an input loop: flush the caller's
// output and the sysop's screen, then sleep until the line or the keyboard has
// input, the line hangs up, or the next whole second of the monotonic clock
// begins.

#include <cstdint>

class Waiter {
public:
    virtual ~Waiter() = default;
    // Block until input, hang-up, or the monotonic clock reaches deadline_ms.
    virtual void wait_until(std::int64_t deadline_ms) = 0;
    // Sleep for ms of the monotonic clock with nothing polled (the farewell's pauses).
    virtual void pause_ms(int ms) = 0;
};

// Thrown by the wait when the sysop interrupts a local run (SIGINT): the
// visit then ends as if the caller had quit.
struct SysopInterrupt {};

// Flushes both screens and waits as above, through the installed waiter.
void door_wait();
// Flushes both screens and sleeps ms milliseconds with nothing polled.
void door_pause_ms(int ms);
// The system's wait with no deadline, for an installed waiter that keeps a
// clock of its own: blocks until input, hang-up, a signal, or extra_fd (-1:
// none) is readable; true when extra_fd is.
bool system_wait_untimed(int extra_fd);
// Makes waiter the one every wait goes through; nullptr: the system's wait on
// the line, the keyboard, the signals and the monotonic clock.
void wait_install(Waiter* waiter);
