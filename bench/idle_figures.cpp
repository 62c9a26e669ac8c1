// A caller who sits at the menu prompt for a minute and presses nothing,
// with the sysop's console drawn; the reference polls the same kind of line
// and keyboard without ever waiting. The reference's share of a core is the
// same for any length, so it runs a few seconds only.

#include <thread>

#include "bench/bench_visit.hpp"
#include "bench/figures.hpp"
#include "bench/proc_stats.hpp"

namespace bench {
namespace {

constexpr int kIdleSeconds = 60;
constexpr int kReferenceSeconds = 5;
constexpr std::chrono::milliseconds kTimeout{5000};

struct Rates {
    double cpu_percent = 0;  // of one core
    double wakeups = 0;      // a second
};

// Keeps both terminals drained while the program sits for `seconds`.
std::optional<Rates> rates_over(BenchVisit& visit, int seconds) {
    const auto before = usage_of(visit.pid());
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end)
        visit.pump(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()) + 1);
    const auto after = usage_of(visit.pid());
    const double wall_s = ms_between(start, Clock::now()) / 1000;
    if (!before || !after)
        return std::nullopt;
    return Rates{static_cast<double>(after->cpu_ns - before->cpu_ns) / 1e9 / wall_s * 100,
                 static_cast<double>(after->switches - before->switches) / wall_s};
}

std::optional<Rates> door_at_prompt() {
    BenchVisit visit;
    if (!visit.start() || !visit.wait_for(kPromptEnd, 0, kTimeout))
        return std::nullopt;
    visit.pump(500);  // the sysop's screen settles
    return rates_over(visit, kIdleSeconds);
}

std::optional<Rates> never_sleeping() {
    BenchVisit loop(other_program(kNeverSleepingDoor, {std::to_string(kReferenceSeconds + 5)}, true));
    if (!loop.start())
        return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return rates_over(loop, kReferenceSeconds);
}

}  // namespace

std::vector<Row> idle_figures() {
    progress("a caller idle at the menu prompt for " + std::to_string(kIdleSeconds) + " s");
    const auto door = door_at_prompt();
    const auto loop = never_sleeping();
    if (!door || !loop)
        return {};
    return {
        {"CPU while a caller sits 60 s at the menu prompt", "under 0.02 % of one core", door->cpu_percent,
         "% of a core", door->cpu_percent < 0.02, "never-sleeping poll loop", loop->cpu_percent},
        {"wake-ups while a caller sits 60 s at the menu prompt", "at most 2 a second", door->wakeups, "/s",
         door->wakeups <= 2, "never-sleeping poll loop (context switches)", loop->wakeups},
    };
}

}  // namespace bench
