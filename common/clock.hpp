#pragma once
// The door's clock: whole seconds as `time` gives them, and milliseconds for
// the wait. Tests install a fake that the fake wait moves forward.

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now_ms() = 0;  // milliseconds since the epoch
};

std::int32_t clock_seconds();  // the door's `time`
std::int64_t clock_ms();
void clock_install(Clock* clock);  // nullptr: the system clock
