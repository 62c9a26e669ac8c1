#pragma once
// What a hunt will look like before it runs: the set-up's draws replayed from
// a seed, a search for a start second whose seed gives a wanted layout, and
// when to fire a gun so that its shot meets a given animal.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace test {

struct PlannedAnimal {
    int row;
    int speed;
    int colour;
    int direction;  // 1 left to right, -1 right to left
    int start_column() const { return direction == 1 ? 11 : 68; }
    // Column after `steps` moves.
    int column_after(int steps) const { return start_column() + steps * speed * direction; }
};

using HuntPlan = std::vector<PlannedAnimal>;

// The animals a hunt seeded with the low 16 bits of `second` sets up.
HuntPlan hunt_plan(std::int32_t second);

// The first second from `from` on whose hunt satisfies `wanted`.
std::int32_t second_for(std::int32_t from, const std::function<bool(const HuntPlan&)>& wanted);

struct HitPlan {
    int fire_after_step;  // the key goes in between this step and the next
    int hit_step;         // the step at whose shot move the hit lands
};

// The earliest way for `gun` to hit `animal`, if its shot can meet it.
std::optional<HitPlan> hit_plan(const PlannedAnimal& animal, int gun);

}  // namespace test
