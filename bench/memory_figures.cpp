// What one more node costs: the private memory of each door with ten nodes
// at the menu, against ten cats. Beside it the peak resident memory of a
// whole visit, headless and with the sysop's console drawn (the welcome
// screen, a hunt with a shot, its summary, the farewell), which counts the
// shared libraries whole and so says little about a node's cost.

#include <memory>

#include "bench/bench_visit.hpp"
#include "bench/cat_on_pty.hpp"
#include "bench/figures.hpp"
#include "bench/proc_stats.hpp"

namespace bench {
namespace {

constexpr int kRuns = 3;
constexpr int kNodes = 10;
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

// Each door's private memory, with all of them at the menu at once.
std::vector<double> doors_at_menu_kib() {
    std::vector<std::unique_ptr<BenchVisit>> doors;
    for (int node = 0; node < kNodes; ++node) {
        VisitSetup setup;
        setup.console_drawn = false;
        doors.push_back(std::make_unique<BenchVisit>(setup));
        if (!doors.back()->start() || !doors.back()->wait_for(kPromptEnd, 0, kTimeout))
            return {};
    }
    std::vector<double> kib;
    for (const auto& door : doors)
        if (const auto own = private_kib(door->pid()))
            kib.push_back(static_cast<double>(*own));
    for (const auto& door : doors) {
        door->send("Q");
        door->wait_exit(kTimeout);
    }
    return kib;
}

// Each cat's private memory, ten of them echoing on their ptys.
std::vector<double> cats_kib() {
    std::vector<std::unique_ptr<CatOnPty>> cats;
    for (int node = 0; node < kNodes; ++node) {
        cats.push_back(std::make_unique<CatOnPty>());
        if (!cats.back()->start() || !cats.back()->echo_us())
            return {};
    }
    std::vector<double> kib;
    for (const auto& cat : cats)
        if (const auto own = private_kib(cat->pid()))
            kib.push_back(static_cast<double>(*own));
    return kib;
}

Row private_row() {
    progress("private memory of " + std::to_string(kNodes) + " doors at the menu and of " + std::to_string(kNodes) +
             " cats");
    const auto doors = doors_at_menu_kib();
    const auto cats = cats_kib();
    const double door = doors.empty() ? -1 : median(doors), cat = median(cats);
    return {"private memory per door, " + std::to_string(kNodes) + " nodes at the menu, headless",
            "at most 1.5 x cat", door, "KiB", !doors.empty() && door <= 1.5 * cat,
            "/bin/cat without a locale, one of " + std::to_string(kNodes) + " on ptys", cat};
}

}  // namespace

std::vector<Row> memory_figures() {
    std::vector<Row> rows{private_row()};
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
        return rows;
    const double bare = median(headless), shown = median(drawn), reference = median(cat);
    rows.push_back({"peak resident memory of one visit, headless (" + std::to_string(headless.size()) + " runs)",
                    "", bare, "MiB", true, "/bin/cat on a pty", reference});
    rows.push_back({"peak resident memory of one visit, local console drawn (" + std::to_string(drawn.size()) +
                        " runs)",
                    "", shown, "MiB", true, "/bin/cat on a pty", reference});
    return rows;
}

}  // namespace bench
