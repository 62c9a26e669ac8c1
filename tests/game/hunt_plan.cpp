#include "tests/game/hunt_plan.hpp"

#include "game/random.hpp"

namespace test {

HuntPlan hunt_plan(std::int32_t second) {
    random_seed(static_cast<std::uint32_t>(second) & 0xFFFFu);
    random_next();
    HuntPlan plan(static_cast<std::size_t>(random_scaled(5, 1)));
    for (PlannedAnimal& animal : plan) {
        animal.row = random_scaled(12, 6);
        animal.speed = random_scaled(5, 2);
        animal.colour = random_scaled(6, 1);
        if (animal.colour == 4)
            animal.colour = 7;
        animal.direction = random_scaled(1, 0) == 1 ? 1 : -1;
    }
    return plan;
}

std::int32_t second_for(std::int32_t from, const std::function<bool(const HuntPlan&)>& wanted) {
    for (std::int32_t second = from; second < from + 0x10000; ++second)
        if (wanted(hunt_plan(second)))
            return second;
    return -1;
}

// A shot fired between steps f and f+1 stands at row 19 - m after step f+m;
// it meets the animal at step j when the animal's place after j-1 moves
// covers the gun's column and that row.
std::optional<HitPlan> hit_plan(const PlannedAnimal& animal, int gun) {
    const int gun_col = 10 * gun - 20;
    for (int step = 1; step <= 29; ++step) {
        const int col = animal.column_after(step - 1);
        const bool walked_off = animal.direction == 1 ? col > 67 : col < 12;
        if (walked_off)
            break;
        if (col < gun_col - 2 || col > gun_col)
            continue;
        for (int moves : {18 - animal.row, 19 - animal.row}) {
            if (moves >= 1 && moves <= 13 && step - moves >= 0)
                return HitPlan{step - moves, step};
        }
    }
    return std::nullopt;
}

}  // namespace test
