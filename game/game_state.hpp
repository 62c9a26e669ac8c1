#pragma once
// The game's program-wide state, all of it: hunt_tally (game/scoring.hpp) is
// defined with it, and game_reset (game/hunt.hpp) puts all of it back as at
// program start.

#include <cstdint>

#include "screen/colours.hpp"

struct Animal {
    Colour colour;          // red once it is hit
    std::int8_t column;     // left cell of the sprite
    std::int8_t row;        // upper line of the sprite
    std::int8_t direction;  // 1 left to right, -1 right to left, 0 none
    std::int8_t speed;      // columns per step
};

struct Shot {
    std::int8_t state;  // kIdle, or kFlying, which is also its colour
    std::int8_t column;
    std::int8_t row;
};

constexpr int kAnimalCount = 6;
constexpr int kGunCount = 5;

struct GameState {
    // The hunt under way.
    Animal hunt_animals[kAnimalCount] = {};
    Shot hunt_shots[kGunCount] = {};
    std::int16_t animals_left = 0;
    bool forfeit = false;
    std::int32_t step_time = 0;
    // Animals hit in the step under way: their hit mark stands until the next.
    bool hit_this_step[kAnimalCount] = {};
    // The hunt's random numbers (game/random.cpp).
    std::uint32_t random_state = 1;
};

extern GameState game_state;
