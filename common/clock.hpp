#pragma once
// The door's clock: whole seconds as `time` gives them, and milliseconds for
// the wait. Tests install a fake that the fake wait moves forward.

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now_ms() = 0;  // milliseconds since the epoch
};

// The whole seconds since the epoch, as the door's `time` gives them.
std::int32_t clock_seconds();
// The milliseconds since the epoch, for the wait's deadlines.
std::int64_t clock_ms();
// Makes clock the one every reading comes from; nullptr: the system clock.
void clock_install(Clock* clock);
