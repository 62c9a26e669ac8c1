/*
 * Takes wall and monotonic time from one Clock: the installed one, or the system's when none is
 * set. Seconds are derived from the same milliseconds by integer division, so 1999 ms reads as 1,
 * and installing a clock switches both kinds of time at once.
 */
#include "common/clock.hpp"

#include <chrono>

#include "common/common_state.hpp"

namespace {

// steady_clock is CLOCK_MONOTONIC, the clock the wait's timer runs on.
class SystemClock final : public Clock {
public:
    std::int64_t now_ms() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    std::int64_t monotonic_ms() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

SystemClock system_clock;

// The installed clock, else the system's.
Clock& active_clock() {
    return common_state.active_clock ? *common_state.active_clock : system_clock;
}

}  // namespace

std::int32_t clock_seconds() {
    return static_cast<std::int32_t>(clock_ms() / 1000);
}

std::int64_t clock_ms() {
    return active_clock().now_ms();
}

std::int32_t monotonic_seconds() {
    return static_cast<std::int32_t>(monotonic_ms() / 1000);
}

std::int64_t monotonic_ms() {
    return active_clock().monotonic_ms();
}

void clock_install(Clock* clock) {
    // Only the pointer is stored, so the clock must outlive its installation.
    common_state.active_clock = clock;
}
