#pragma once
// The hunt's random numbers: the classic linear congruential generator of the
// C library, so that a seed always lays out the same hunt.

#include <cstdint>

constexpr int kRandomMax = 32767;

// Sets the generator's state to seed.
void random_seed(std::uint32_t seed);
// Seeds from the low 16 bits of the clock's seconds and throws one value away.
void random_seed_from_clock();
// Next value, 0 to kRandomMax: bits 16 to 30 of the new state.
int random_next();
// The integer nearest base + span * r / kRandomMax for the next value r.
int random_scaled(int span, int base);
