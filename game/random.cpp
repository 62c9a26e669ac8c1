#include "game/random.hpp"

#include <cstdio>
#include <cstdlib>

#include "common/clock.hpp"

namespace {

std::uint32_t random_state = 1;

}  // namespace

void random_seed(std::uint32_t seed) {
    random_state = seed;
}

void random_seed_from_clock() {
    random_seed(static_cast<std::uint32_t>(clock_seconds()) & 0xFFFFu);
    random_next();
}

int random_next() {
    random_state = random_state * 214013u + 2531011u;
    return static_cast<int>((random_state >> 16) & 0x7FFFu);
}

// Rounded by formatting with "%3.0f" and reading the text back, as the hunt
// always has; for its spans no value falls halfway between two integers.
int random_scaled(int span, int base) {
    const double value = base + span * static_cast<double>(random_next()) / kRandomMax;
    char text[32];
    std::snprintf(text, sizeof text, "%3.0f", value);
    return std::atoi(text);
}
