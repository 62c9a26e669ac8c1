// Hunting visits at once on two cores, each beside the same count of floor
// programs on the same cores: the CPU of them all, and how late each step
// reaches its caller after the whole second of CLOCK_MONOTONIC it is due at.
// The consoles are headless (standard input and output /dev/null), as on a
// board that runs its nodes without a local screen: one pty per visit.
// Each caller answers a hunt's summary at once with a key and a menu key, so
// that a new hunt begins; a step's first byte is then every first byte that
// comes after a whole second, once the answer to the caller's keys is in.

#include <poll.h>
#include <sched.h>

#include <cmath>
#include <memory>

#include "bench/bench_visit.hpp"
#include "bench/figures.hpp"
#include "bench/proc_stats.hpp"

namespace bench {
namespace {

constexpr int kCores = 2;
constexpr int kWindowSeconds = 20;
constexpr int kFewVisits = 10;
constexpr int kCrowdSizes[] = {50, 500, 2000};
constexpr int kLargestCrowd = 2000;
constexpr double kNever = 1e300;
constexpr std::chrono::seconds kStartTimeout{120};

// Seconds of CLOCK_MONOTONIC, the clock the steps fall due on.
double steady_seconds() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The two highest CPUs this process may use stand for the 2-core machine;
// the benchmark itself keeps off them where there are others.
struct Cores {
    cpu_set_t doors;
    cpu_set_t rest;
    bool rest_empty = true;
};

Cores cores_split() {
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    Cores cores;
    CPU_ZERO(&cores.doors);
    CPU_ZERO(&cores.rest);
    int taken = 0;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        if (taken++ < kCores) {
            CPU_SET(cpu, &cores.doors);
        } else {
            CPU_SET(cpu, &cores.rest);
            cores.rest_empty = false;
        }
    }
    return cores;
}

struct Caller {
    std::unique_ptr<BenchVisit> visit;
    bool drives = true;          // a door, answered at its prompts; false: a floor program
    std::size_t searched = 0;    // the next search for a screen starts here
    bool hunting = false;        // the first menu key has been sent
    bool awaiting = false;       // keys sent, their answer not yet in
    double next_second = kNever; // the next whole second whose step is awaited
};

struct Window {
    double from = kNever, to = kNever;
    bool holds(double second) const { return second >= from && second < to; }
};

void press(Caller& caller, std::string_view keys) {
    caller.visit->send(keys);
    caller.searched = caller.visit->received().size();
    caller.awaiting = true;
}

struct Steps {
    std::vector<double> lateness_ms;
    std::size_t bytes = 0;  // what the steps in the window brought
};

// Steps whose whole second has passed by `now` came with this read of `got` bytes.
void steps_book(Caller& caller, double now, std::size_t got, const Window& window, Steps& steps) {
    if (caller.awaiting) {
        caller.awaiting = false;
        caller.next_second = std::floor(now) + 1;
        return;
    }
    if (window.holds(std::floor(now)))
        steps.bytes += got;
    for (; caller.next_second <= now; caller.next_second += 1)
        if (window.holds(caller.next_second))
            steps.lateness_ms.push_back((now - caller.next_second) * 1000);
}

// The menu prompt gets a menu key, a summary a key and a menu key.
void caller_drive(Caller& caller) {
    const std::string& seen = caller.visit->received();
    const std::string_view wanted = caller.hunting ? kSummary : kPromptEnd;
    const std::size_t at = seen.find(wanted, caller.searched);
    if (at == std::string::npos) {
        caller.searched = seen.size() > wanted.size() ? seen.size() - wanted.size() : 0;
        return;
    }
    press(caller, caller.hunting ? " x" : "x");
    caller.hunting = true;
}

// What one crowd of doors or of floor programs is started as.
struct CrowdKind {
    bool doors = true;
    int step_bytes = 0;  // for floor programs: the bytes of one step
};

class Crowd {
public:
    Crowd(const Cores& cores, CrowdKind kind) : cores_(cores), kind_(kind) {}
    bool start(int count);
    // Pumps every caller's line once, waiting up to timeout_ms.
    void pump(int timeout_ms);
    bool all_stepping() const;
    std::uint64_t cpu_ns_of_all() const;
    Window window;
    Steps steps;

private:
    VisitSetup setup() const;

    const Cores& cores_;
    CrowdKind kind_;
    std::vector<Caller> callers_;
    std::vector<pollfd> fds_;
};

VisitSetup Crowd::setup() const {
    if (kind_.doors)
        return rich_caller(false);
    const int seconds = kWindowSeconds + 200;  // outlasts the start of the largest crowd
    return other_program(kStepFloor, {std::to_string(kind_.step_bytes), std::to_string(seconds)}, false);
}

// A floor program steps from its start; its first read sets its next second.
bool Crowd::start(int count) {
    for (int i = 0; i < count; ++i) {
        Caller caller{std::make_unique<BenchVisit>(setup())};
        if (!caller.visit->start())
            return false;
        sched_setaffinity(caller.visit->pid(), sizeof cores_.doors, &cores_.doors);
        caller.drives = kind_.doors;
        caller.hunting = caller.awaiting = !kind_.doors;
        fds_.push_back({caller.visit->caller_fd(), POLLIN, 0});
        callers_.push_back(std::move(caller));
    }
    return true;
}

void Crowd::pump(int timeout_ms) {
    if (::poll(fds_.data(), fds_.size(), timeout_ms) <= 0)
        return;
    const auto stamp = Clock::now();
    const double now = std::chrono::duration<double>(stamp.time_since_epoch()).count();
    for (std::size_t i = 0; i < fds_.size(); ++i) {
        if (!fds_[i].revents)
            continue;
        const std::size_t got = callers_[i].visit->read_caller(stamp);
        if (got == 0)
            continue;
        steps_book(callers_[i], now, got, window, steps);
        if (callers_[i].drives)
            caller_drive(callers_[i]);
    }
}

bool Crowd::all_stepping() const {
    for (const Caller& caller : callers_)
        if (!caller.hunting || caller.awaiting)
            return false;
    return true;
}

std::uint64_t Crowd::cpu_ns_of_all() const {
    std::uint64_t sum = 0;
    for (const Caller& caller : callers_)
        sum += cpu_ns(caller.visit->pid()).value_or(0);
    return sum;
}

// Pumps until CLOCK_MONOTONIC reaches `moment`.
void pump_until(Crowd& crowd, double moment) {
    for (double now = steady_seconds(); now < moment; now = steady_seconds())
        crowd.pump(static_cast<int>((moment - now) * 1000) + 1);
}

struct CrowdResult {
    double cpu_percent = 0;  // of one core, all of the crowd
    std::vector<double> lateness_ms;
    double bytes_per_step = 0;
};

// CPU is read half a second after the window's whole seconds, away from the steps.
std::optional<CrowdResult> crowd_run(const Cores& cores, CrowdKind kind, int count) {
    Crowd crowd(cores, kind);
    if (!crowd.start(count))
        return std::nullopt;
    const double give_up = steady_seconds() + static_cast<double>(kStartTimeout.count());
    while (!crowd.all_stepping() && steady_seconds() < give_up)
        crowd.pump(100);
    if (!crowd.all_stepping())
        return std::nullopt;
    crowd.window.from = std::ceil(steady_seconds()) + 1;
    crowd.window.to = crowd.window.from + kWindowSeconds;
    pump_until(crowd, crowd.window.from + 0.5);
    const std::uint64_t before = crowd.cpu_ns_of_all();
    pump_until(crowd, crowd.window.to + 0.5);
    const std::uint64_t after = crowd.cpu_ns_of_all();
    const Steps& steps = crowd.steps;
    const double per_step = steps.lateness_ms.empty() ? 0 : static_cast<double>(steps.bytes) / steps.lateness_ms.size();
    return CrowdResult{static_cast<double>(after - before) / 1e9 / kWindowSeconds * 100, steps.lateness_ms,
                       per_step};
}

struct Pair {
    CrowdResult door;
    CrowdResult floor;
};

// A crowd of doors, then as many floor programs sending the doors' step size.
std::optional<Pair> doors_and_floors(const Cores& cores, int count, int step_bytes) {
    progress(std::to_string(count) + " hunting visits on " + std::to_string(kCores) + " cores, " +
             std::to_string(kWindowSeconds) + " s, then as many floor programs");
    const auto door = crowd_run(cores, {true, 0}, count);
    if (!door)
        return std::nullopt;
    const int bytes = step_bytes > 0 ? step_bytes : static_cast<int>(std::lround(door->bytes_per_step));
    const auto floor = crowd_run(cores, {false, bytes}, count);
    if (!floor)
        return std::nullopt;
    return Pair{*door, *floor};
}

std::string count_text(int count) {
    return std::to_string(count) + (count == 1 ? " visit" : " visits");
}

std::vector<Row> few_visits_rows(const Pair& few) {
    const double visit_seconds = static_cast<double>(kFewVisits) * kWindowSeconds;
    const double door_us = few.door.cpu_percent / 100 * kWindowSeconds * 1e6 / visit_seconds;
    const double floor_us = few.floor.cpu_percent / 100 * kWindowSeconds * 1e6 / visit_seconds;
    const double late = median(few.door.lateness_ms);
    const double floor_late = median(few.floor.lateness_ms);
    const std::string bytes = std::to_string(std::lround(few.door.bytes_per_step));
    return {
        {"CPU per hunting visit-second (" + count_text(kFewVisits) + " on 2 cores, " + bytes + " bytes a step)",
         "at most 1.5 x the floor", door_us, "us", door_us <= 1.5 * floor_us,
         "floor program: a write of " + bytes + " bytes each whole second", floor_us},
        {"step lateness after its whole second of CLOCK_MONOTONIC, median (" + count_text(kFewVisits) + ")",
         "at most 1.2 x the floor", late, "ms", late <= 1.2 * floor_late, "floor program, median", floor_late},
    };
}

std::vector<Row> crowd_rows(int count, const Pair& crowd) {
    const double p99 = quantile(crowd.door.lateness_ms, 0.99);
    const bool largest = count == kLargestCrowd;
    const std::string steps = std::to_string(crowd.door.lateness_ms.size()) + " steps, the latest " +
                              std::to_string(quantile(crowd.door.lateness_ms, 1.0)).substr(0, 6) + " ms";
    return {
        {count_text(count) + " in hunts on 2 cores: step lateness, 99th percentile (" + steps + ")",
         largest ? "under 50 ms" : "", p99, "ms", !largest || p99 < 50, "as many floor programs, 99th percentile",
         quantile(crowd.floor.lateness_ms, 0.99)},
        {count_text(count) + " in hunts on 2 cores: CPU of all", largest ? "under 25 % of one core" : "",
         crowd.door.cpu_percent, "% of a core", !largest || crowd.door.cpu_percent < 25,
         "as many floor programs", crowd.floor.cpu_percent},
    };
}

}  // namespace

std::vector<Row> crowd_figures() {
    const Cores cores = cores_split();
    cpu_set_t own;
    sched_getaffinity(0, sizeof own, &own);
    if (!cores.rest_empty)
        sched_setaffinity(0, sizeof cores.rest, &cores.rest);
    std::vector<Row> rows;
    const auto few = doors_and_floors(cores, kFewVisits, 0);
    if (few) {
        rows = few_visits_rows(*few);
        const int step_bytes = static_cast<int>(std::lround(few->door.bytes_per_step));
        for (int count : kCrowdSizes) {
            const auto crowd = doors_and_floors(cores, count, step_bytes);
            if (!crowd) {
                rows.clear();
                break;
            }
            for (Row& row : crowd_rows(count, *crowd))
                rows.push_back(std::move(row));
        }
    }
    sched_setaffinity(0, sizeof own, &own);
    return rows;
}

}  // namespace bench
