#pragma once
// The door's two clocks. The wall clock names moments: the log's date and
// the hunt's seed. The monotonic clock (CLOCK_MONOTONIC, one for the whole
// system) measures intervals: the hunt's steps fall due at its whole
// seconds, and the idle minute and the pauses count on it, so that a wall
// clock set back never holds them up. Tests install a fake that the fake
// wait moves forward.

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now_ms() = 0;        // wall clock: milliseconds since the epoch
    virtual std::int64_t monotonic_ms() = 0;  // milliseconds of CLOCK_MONOTONIC
};

// The whole seconds since the epoch on the wall clock, as the door's `time`
// gives them: the log's date and the hunt's seed.
std::int32_t clock_seconds();
// The wall clock's milliseconds since the epoch.
std::int64_t clock_ms();
// Whole seconds of the monotonic clock, the time base of steps and minutes.
std::int32_t monotonic_seconds();
// The monotonic clock in milliseconds, for the wait's deadlines.
std::int64_t monotonic_ms();
// Makes clock the one every reading comes from; nullptr: the system's clocks.
void clock_install(Clock* clock);
