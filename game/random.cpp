#include "game/random.hpp"

#include <cmath>

#include "common/clock.hpp"
#include "game/game_state.hpp"

void random_seed(std::uint32_t seed) {
    game_state.random_state = seed;
}

void random_seed_from_clock() {
    random_seed(static_cast<std::uint32_t>(clock_seconds()) & 0xFFFFu);
    random_next();
}

int random_next() {
    game_state.random_state = game_state.random_state * 214013u + 2531011u;
    return static_cast<int>((game_state.random_state >> 16) & 0x7FFFu);
}

// The hunt has always rounded by formatting with "%3.0f" and reading the text
// back; for its spans no value falls halfway between two integers, so the
// nearest integer is the same without the formatting's cost.
int random_scaled(int span, int base) {
    const double value = base + span * static_cast<double>(random_next()) / kRandomMax;
    return static_cast<int>(std::lround(value));
}
