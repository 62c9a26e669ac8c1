// Peak resident memory of a whole visit, headless and with the sysop's
// console drawn: the welcome screen, a hunt with a shot, its summary, the farewell.

#include "bench/bench_visit.hpp"
#include "bench/cat_on_pty.hpp"
#include "bench/figures.hpp"
#include "bench/proc_stats.hpp"

namespace bench {
namespace {

constexpr int kRuns = 3;
constexpr std::chrono::milliseconds kTimeout{5000};
constexpr std::string_view kLegs = "/\\";

// Each key, and what shows that the door has taken it.
constexpr std::pair<std::string_view, std::string_view> kVisitKeys[] = {
    {"x", kLegs}, {"6", kMinutesCounter}, {"F", kSummary}, {" ", kPromptEnd},
};

bool hunt_once(BenchVisit& visit) {
    if (!visit.wait_for(kPromptEnd, 0, kTimeout))
        return false;
    for (const auto& [key, answer] : kVisitKeys) {
        const std::size_t from = visit.received().size();
        visit.send(key);
        if (!visit.wait_for(answer, from, kTimeout))
            return false;
    }
    return true;
}

// VmHWM only grows, so its last reading before the end is the visit's peak.
std::optional<double> visit_peak_kib(bool console_drawn) {
    VisitSetup setup;
    setup.console_drawn = console_drawn;
    BenchVisit visit(setup);
    if (!visit.start() || !hunt_once(visit))
        return std::nullopt;
    visit.send("Q");
    std::optional<std::uint64_t> peak;
    const auto deadline = Clock::now() + kTimeout;
    while (visit.ended_at() == Clock::time_point{} && Clock::now() < deadline) {
        if (const auto now = peak_resident_kib(visit.pid()))
            peak = now;
        visit.pump(5);
    }
    if (!peak || !visit.wait_exit(kTimeout))
        return std::nullopt;
    return static_cast<double>(*peak);
}

double cat_peak_kib() {
    CatOnPty cat;
    if (!cat.start())
        return 0;
    for (int i = 0; i < 10; ++i)
        cat.echo_us();
    return static_cast<double>(peak_resident_kib(cat.pid()).value_or(0));
}

}  // namespace

std::vector<Row> memory_figures() {
    progress("peak memory of a visit, " + std::to_string(kRuns) + " runs");
    std::vector<double> drawn, headless, cat;
    for (int run = 0; run < kRuns; ++run) {
        if (const auto peak = visit_peak_kib(false))
            headless.push_back(*peak / 1024);
        if (const auto peak = visit_peak_kib(true))
            drawn.push_back(*peak / 1024);
        cat.push_back(cat_peak_kib() / 1024);
    }
    if (drawn.empty() || headless.empty())
        return {};
    const double bare = median(headless), shown = median(drawn), reference = median(cat);
    return {
        {"peak resident memory of one visit, headless (" + std::to_string(headless.size()) + " runs)",
         "at most 1.15 x cat", bare, "MiB", bare <= 1.15 * reference, "/bin/cat on a pty", reference},
        {"peak resident memory of one visit, local console drawn (" + std::to_string(drawn.size()) + " runs)",
         "under 2.4 MiB", shown, "MiB", shown < 2.4, "/bin/cat on a pty", reference},
    };
}

}  // namespace bench
