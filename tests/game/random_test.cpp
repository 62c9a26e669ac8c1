#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "common/clock.hpp"
#include "game/random.hpp"
#include "tests/support/door_test.hpp"

namespace {

// The C library's classic sequence for seed 1.
TEST(Random, SeedOneGivesTheClassicSequence) {
    random_seed(1);
    for (int expected : {41, 18467, 6334, 26500, 19169})
        EXPECT_EQ(random_next(), expected);
}

// Rounded to the nearest integer: 1.006, 12.763, 2.967, 5.852, 0.585 for the
// values above.
TEST(Random, ScaledValuesRoundToTheNearestInteger) {
    random_seed(1);
    const struct { int span, base, expected; } draws[] = {
        {5, 1, 1}, {12, 6, 13}, {5, 2, 3}, {6, 1, 6}, {1, 0, 1},
    };
    for (const auto& draw : draws)
        EXPECT_EQ(random_scaled(draw.span, draw.base), draw.expected);
}

// Every draw r of every span of the hunt rounds as the "%3.0f" formatting of
// its value rounds it. The state before r is the generator's step undone.
TEST(Random, ScaledValuesRoundAsTheirFormattingDoes) {
    std::uint32_t inverse = 214013u;  // of the multiplier, modulo 2^32 (Newton's steps)
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    const struct { int span, base; } spans[] = {{5, 1}, {12, 6}, {5, 2}, {6, 1}, {1, 0}};
    for (const auto& span : spans) {
        for (std::uint32_t r = 0; r <= kRandomMax; ++r) {
            const double value = span.base + span.span * static_cast<double>(r) / kRandomMax;
            char text[32];
            std::snprintf(text, sizeof text, "%3.0f", value);
            random_seed(((r << 16) - 2531011u) * inverse);
            ASSERT_EQ(random_scaled(span.span, span.base), std::atoi(text)) << "draw " << r;
        }
    }
}

// The hunt's seed is the clock's low 16 bits, and one value is thrown away.
TEST(Random, ClockSeedUsesTheLowSixteenBitsAndSkipsOneValue) {
    test::DoorFakes& fakes = test::door_reset();
    fakes.clock.set_ms(std::int64_t{0x6543'5678} * 1000 + 999);
    random_seed_from_clock();
    std::uint32_t state = 0x5678;
    for (int i = 0; i < 2; ++i)
        state = state * 214013u + 2531011u;
    EXPECT_EQ(random_next(), static_cast<int>((state >> 16) & 0x7FFF));
}

}  // namespace
