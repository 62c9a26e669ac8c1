// A caller's key to the first byte of the door's answer: a menu key to the
// hunt's first animal, a gun key to the minutes counter. Keys are pressed
// once the door has been quiet a while and away from the whole second, when
// the hunt's steps come, so that the first byte back is the answer.

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "bench/bench_visit.hpp"
#include "bench/cat_on_pty.hpp"
#include "bench/figures.hpp"

namespace bench {
namespace {

constexpr int kCycles = 100;  // a menu key and a gun key each: 200 keys
constexpr int kQuietMs = 30;
constexpr std::chrono::milliseconds kTimeout{5000};
constexpr std::string_view kLegs = "/\\";

double fraction_of_second() {
    const auto now = Clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count() % 1000000) / 1e6;
}

// Until the door has been quiet for a while, inside the calm of a second.
void settle(BenchVisit& visit) {
    for (;;) {
        if (visit.pump(kQuietMs))
            continue;
        const double fraction = fraction_of_second();
        if (fraction > 0.05 && fraction < 0.7)
            return;
        visit.pump(20);
    }
}

struct KeyTimes {
    std::vector<double> menu, gun;
    std::vector<double> quiet_ms;  // how long the door had been quiet before each key
};

// The key's answer time in ms; nullopt when the answer did not show `answer`.
std::optional<double> key_answer_ms(BenchVisit& visit, std::string_view key, std::string_view answer,
                                    KeyTimes& times) {
    settle(visit);
    const std::size_t from = visit.received().size();
    const auto pressed = Clock::now();
    visit.send(key);
    const auto first = visit.wait_growth(from, kTimeout);
    if (!first || !visit.wait_for(answer, from, kTimeout))
        return std::nullopt;
    times.quiet_ms.push_back(from > 0 ? ms_between(visit.arrival_of(from - 1), pressed) : kQuietMs);
    return ms_between(pressed, *first);
}

// Menu key, a gun, F to end the hunt, a key after the summary: back at the menu.
bool hunt_cycle(BenchVisit& visit, int cycle, KeyTimes& times) {
    const auto menu = key_answer_ms(visit, "x", kLegs, times);
    const char gun[2] = {static_cast<char>('4' + cycle % 5), 0};
    const auto shot = menu ? key_answer_ms(visit, gun, kMinutesCounter, times) : std::nullopt;
    if (!shot)
        return false;
    times.menu.push_back(*menu);
    times.gun.push_back(*shot);
    std::size_t from = visit.received().size();
    visit.send("F");
    if (!visit.wait_for(kSummary, from, kTimeout))
        return false;
    from = visit.received().size();
    visit.send(" ");
    return visit.wait_for(kPromptEnd, from, kTimeout).has_value();
}

// Echoes through cat, taken between the door's keys so that both see the
// same moments of a shared machine, each after as long a quiet as the
// door's key had: a CPU left idle longer wakes more slowly.
void pty_echo_ms(CatOnPty& cat, const std::vector<double>& quiet_ms, std::vector<double>& times) {
    for (const double quiet : quiet_ms) {
        usleep(static_cast<useconds_t>(quiet * 1000));
        if (const auto us = cat.echo_us())
            times.push_back(*us / 1000);
    }
}

std::string keys_text(const KeyTimes& times) {
    return std::to_string(times.menu.size()) + " menu and " + std::to_string(times.gun.size()) + " gun keys";
}

}  // namespace

std::vector<Row> key_figures() {
    progress("a key to its answer, " + std::to_string(2 * kCycles) + " keys");
    BenchVisit visit(rich_caller(true));
    CatOnPty cat;
    KeyTimes times;
    std::vector<double> echo;
    if (!cat.start() || !visit.start() || !visit.wait_for(kPromptEnd, 0, kTimeout))
        return {};
    cat.echo_us();  // cat has started and reads
    for (int cycle = 0; cycle < kCycles && hunt_cycle(visit, cycle, times); ++cycle) {
        pty_echo_ms(cat, times.quiet_ms, echo);
        times.quiet_ms.clear();
    }
    std::vector<double> all = times.menu;
    all.insert(all.end(), times.gun.begin(), times.gun.end());
    const double mid = median(all), p99 = quantile(all, 0.99);
    const double echo_mid = median(echo), echo_p99 = quantile(echo, 0.99);
    char split[160];
    std::snprintf(split, sizeof split, "; menu keys %.3f ms, gun keys %.3f ms", median(times.menu), median(times.gun));
    return {
        {"key to the first byte of the answer, median (" + keys_text(times) + split + ")", "at most 1.3 x cat",
         mid, "ms", !all.empty() && mid <= 1.3 * echo_mid, "pty echo of one byte by cat, median", echo_mid},
        {"key to the first byte of the answer, 99th percentile", "at most 2 x cat", p99, "ms",
         !all.empty() && p99 <= 2 * echo_p99, "pty echo of one byte by cat, 99th percentile", echo_p99},
    };
}

}  // namespace bench
