#include "tests/e2e/hunter.hpp"

#include <optional>
#include <string>

#include "tests/e2e/visit_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kFirstFieldRow = 6;
constexpr int kLastFieldRow = 19;
constexpr int kStartRight = 11;  // where an animal walking right starts
constexpr int kStartLeft = 68;
constexpr int kFirstShotRow = 18;  // a shot is first seen there, one step after its key

// An animal chosen to be shot at, with what two of its steps told: its
// speed, and how many steps the hunt has made (now).
struct Target {
    int row;
    int start_col;
    int direction;
    int speed;
    int now;
    int col_at(int step) const { return start_col + step * speed * direction; }
    bool on_field(int step) const { return direction == 1 ? col_at(step) <= 67 : col_at(step) >= 12; }
};

struct Choice {
    SeenAnimal animal;
    bool lower_line_only;  // the shot must meet it at its lower line
};

// When to fire which gun: right after step fire_after, so that the shot
// meets the target where it stands after step meet_step, at meet_col.
struct Plan {
    int gun;
    int fire_after;
    int meet_step;
    int meet_col;
};

std::u32string sprite(int direction) {
    return direction == 1 ? U"__O" : U"O__";
}

bool shows_animal(const TerminalScreen& caller, int row, int col, int direction) {
    return caller.row_glyphs(row - 1).substr(static_cast<std::size_t>(col - 1), 3) == sprite(direction);
}

// The animal to shoot at: the lowest, so that no shot aimed at it can meet
// another on the way up. Another animal one row higher shares only its upper
// line, so the shot must meet it at its lower line; another in its own row
// walking the same way may be hit instead, for the same award. Anything else
// near it, and there is no target.
std::optional<Choice> choose_target(const std::vector<SeenAnimal>& animals) {
    if (animals.empty())
        return std::nullopt;
    Choice choice{animals.front(), false};
    for (const SeenAnimal& a : animals)
        if (a.row > choice.animal.row)
            choice.animal = a;
    const SeenAnimal& lowest = choice.animal;
    for (const SeenAnimal& a : animals) {
        if (a == lowest || a.row < lowest.row - 1)
            continue;
        if (a.row == lowest.row - 1)
            choice.lower_line_only = true;
        else if (a.row != lowest.row || a.direction != lowest.direction)
            return std::nullopt;
    }
    return choice;
}

// The earliest shot that meets the target, first at its lower line.
std::optional<Plan> plan_shot(const Target& t, bool lower_line_only) {
    std::optional<Plan> best;
    for (int step = t.now; t.on_field(step); ++step)
        for (int gun = 4; gun <= 8; ++gun) {
            const int gun_col = 10 * gun - 20;
            if (gun_col - t.col_at(step) < 0 || gun_col - t.col_at(step) > 2)
                continue;
            for (int shot_row : {t.row + 1, t.row}) {
                if (lower_line_only && shot_row == t.row)
                    continue;
                const int fire_after = step - (kFirstShotRow - shot_row);
                if (shot_row <= kFirstShotRow && fire_after >= t.now && (!best || fire_after < best->fire_after))
                    best = Plan{gun, fire_after, step, t.col_at(step)};
            }
        }
    return best;
}

// The animals once a step's drawing is complete (two looks agree).
std::vector<SeenAnimal> settled_animals(DoorRun& run) {
    std::vector<SeenAnimal> seen = run.with_screens([](const auto& caller, const auto&) { return animals_on(caller); });
    for (int look = 0; look < 10; ++look) {
        run.pause(150ms);
        auto again = run.with_screens([](const auto& caller, const auto&) { return animals_on(caller); });
        if (again == seen)
            break;
        seen = again;
    }
    return seen;
}

// Steps the hunt: each step moves the animals. (The target's own sprite may
// be overlapped by another's at any step.)
testing::AssertionResult make_steps(DoorRun& run, int steps) {
    std::vector<SeenAnimal> last = settled_animals(run);
    for (int step = 0; step < steps; ++step) {
        if (auto stepped = run.step_to_next_second(); !stepped)
            return stepped;
        auto moved = run.wait_until("a step of the hunt", [&](const TerminalScreen& caller, const TerminalScreen&) {
            return animals_on(caller) != last;
        });
        if (!moved)
            return moved;
        last = settled_animals(run);
    }
    return testing::AssertionSuccess();
}

// From the menu to the animals of a new hunt, a target among them chosen.
testing::AssertionResult start_hunt(DoorRun& run, std::optional<Choice>* target) {
    run.caller_type("\r");
    auto drawn = run.wait_until("the animals of a hunt", [](const TerminalScreen& caller, const TerminalScreen&) {
        return !animals_on(caller).empty();
    });
    if (!drawn)
        return drawn;
    *target = choose_target(settled_animals(run));
    return testing::AssertionSuccess();
}

// Learns the target's speed and the hunt's step count from its next step.
std::optional<Target> next_step(DoorRun& run, const SeenAnimal& seen) {
    const int start_col = seen.direction == 1 ? kStartRight : kStartLeft;
    if (!run.step_to_next_second())
        return std::nullopt;
    auto moved = run.wait_until("a step of the animal at row " + std::to_string(seen.row),
                                [&](const TerminalScreen& caller, const TerminalScreen&) {
                                    return !shows_animal(caller, seen.row, seen.col, seen.direction);
                                });
    if (!moved)
        return std::nullopt;
    for (const SeenAnimal& a : settled_animals(run)) {
        const int speed = (a.col - seen.col) * seen.direction;
        const int walked = (a.col - start_col) * seen.direction;
        if (a.row == seen.row && a.direction == seen.direction && speed >= 2 && walked % speed == 0)
            return Target{seen.row, start_col, seen.direction, speed, walked / speed};
    }
    return std::nullopt;
}

bool shows_summary(const TerminalScreen& caller, const TerminalScreen&) {
    return caller.shows("Here's a summary of your hunt:");
}

// An F is looked at after the next step, the summary drawn after the one
// after it at the latest.
testing::AssertionResult forfeit(DoorRun& run) {
    run.caller_type("F");
    if (auto shown = run.step_until("summary", shows_summary, 2); !shown)
        return shown;
    return leave_summary(run);
}

// The minutes counter on row 4, from column 67.
int minutes_counter(const TerminalScreen& caller) {
    const std::u32string row = caller.row_glyphs(3).substr(66, 8);
    std::string digits;
    for (char32_t ch : row)
        if (ch == U'-' || (ch >= U'0' && ch <= U'9'))
            digits += static_cast<char>(ch);
        else
            break;
    return digits.empty() || digits == "-" ? -9999 : std::stoi(digits);
}

// Fires as planned, once the door has taken the shot's price, and steps the
// shot up to the award on the minutes counter: a step moves the shots before
// the animals, so the shot meets the target where it stood after meet_step
// in the step after it (a minute charged meanwhile
// may take one off). The hit mark cannot be waited for: the step that draws
// it blanks every animal, the hit one too, at once.
testing::AssertionResult shoot(DoorRun& run, const Target& target, const Plan& plan, Hit* hit) {
    if (auto ready = make_steps(run, plan.fire_after - target.now); !ready)
        return ready;
    const int before = run.with_screens([](const auto& caller, const auto&) { return minutes_counter(caller); });
    run.caller_type(std::string(1, static_cast<char>('0' + plan.gun)));
    auto paid = run.wait_until("the price of a shot off the counter " + std::to_string(before),
                               [&](const TerminalScreen& caller, const TerminalScreen&) {
                                   const int counter = minutes_counter(caller);
                                   return counter == before - kPricePerShot || counter == before - kPricePerShot - 1;
                               });
    if (!paid)
        return paid;
    const int award = target.direction == 1 ? kGunValues[plan.gun - 4] : kGunValues[8 - plan.gun];
    const int after = before - kPricePerShot + award;
    auto won = run.step_until("award for a hit with gun " + std::to_string(plan.gun) + " at row " +
                                  std::to_string(target.row) + " col " + std::to_string(plan.meet_col) + " (speed " +
                                  std::to_string(target.speed) + ", seen after step " + std::to_string(target.now) +
                                  ", fired after step " + std::to_string(plan.fire_after) + ", meeting after step " +
                                  std::to_string(plan.meet_step) + "): counter " + std::to_string(after),
                              [&](const TerminalScreen& caller, const TerminalScreen&) {
                                  const int counter = minutes_counter(caller);
                                  return counter == after || counter == after - 1;
                              },
                              plan.meet_step - plan.fire_after + 1);
    if (!won)
        return won;
    *hit = Hit{plan.gun, target.direction, award};
    return testing::AssertionSuccess();
}

}  // namespace

std::vector<SeenAnimal> animals_on(const TerminalScreen& caller) {
    std::vector<SeenAnimal> animals;
    for (int row = kFirstFieldRow; row <= kLastFieldRow; ++row) {
        const std::u32string line = caller.row_glyphs(row - 1);
        for (int col = 11; col <= 68; ++col) {
            const std::u32string three = line.substr(static_cast<std::size_t>(col - 1), 3);
            if (three == sprite(1) || three == sprite(-1))
                animals.push_back({row, col, three == sprite(1) ? 1 : -1});
        }
    }
    return animals;
}

testing::AssertionResult leave_summary(DoorRun& run) {
    constexpr const char* prompt = "Press Q to Quit, H for Help,";
    run.pause(300ms);
    if (!run.with_screens([&](const auto& caller, const auto&) { return caller.shows(prompt); }))
        run.caller_type("x");
    return run.wait_caller_text(prompt);
}

testing::AssertionResult hunt_and_hit(DoorRun& run, Hit* hit) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::optional<Choice> chosen;
        if (auto started = start_hunt(run, &chosen); !started)
            return started;
        const std::optional<Target> target = chosen ? next_step(run, chosen->animal) : std::nullopt;
        const std::optional<Plan> plan = target ? plan_shot(*target, chosen->lower_line_only) : std::nullopt;
        if (plan)
            return shoot(run, *target, *plan, hit);
        if (auto back = forfeit(run); !back)
            return back;
    }
    return testing::AssertionFailure() << "no hunt had an animal to shoot at alone\n" << run.report();
}

testing::AssertionResult summary_shows(DoorRun& run, int hits, int shots, int won, int max_steps) {
    if (auto shown = run.step_until("summary", shows_summary, max_steps); !shown)
        return shown;
    const int lost = shots * kPricePerShot;
    return run.with_screens([&](const TerminalScreen& caller, const TerminalScreen&) -> testing::AssertionResult {
        const Placed numbers[] = {
            {10, 26, "Here's a summary of your hunt:", 0x0A},
            {11, 21, "Shots Hit   :", 0x0B},
            {11, 35, std::to_string(hits) + " ", 0x0E},
            {12, 35, std::to_string(shots - hits) + " ", 0x0E},
            {14, 35, std::to_string(shots) + " ", 0x0E},
            {11, 61, std::to_string(won) + " ", 0x0E},
            {12, 61, std::to_string(lost) + " ", 0x0E},
            {14, 61, std::to_string(won - lost) + " ", 0x0E},
            {15, 18, "Press a key when finished viewing this summary", 0x0D},
        };
        for (const Placed& p : numbers)
            if (auto seen = text_at(caller, p.row, p.col, p.text, p.attr); !seen)
                return seen << "\n" << numbered_text(caller, "caller's screen");
        return testing::AssertionSuccess();
    });
}

int time_left(const DoorRun& run) {
    const std::string bar = run.sysop_row(24);
    const auto at = bar.find("TimeLeft = ");
    return at == std::string::npos ? -9999 : std::stoi(bar.substr(at + 11));
}

}  // namespace e2e
