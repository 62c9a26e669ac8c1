#include "common/clock.hpp"

#include <chrono>

namespace {

class SystemClock final : public Clock {
public:
    std::int64_t now_ms() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

SystemClock system_clock;
Clock* active_clock = &system_clock;

}  // namespace

std::int32_t clock_seconds() {
    return static_cast<std::int32_t>(clock_ms() / 1000);
}

std::int64_t clock_ms() {
    return active_clock->now_ms();
}

void clock_install(Clock* clock) {
    active_clock = clock ? clock : &system_clock;
}
