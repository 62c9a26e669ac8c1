// 200 visits at once, each in a hunt, on two cores: the CPU of them all, and
// how late each step reaches its caller after the whole second it is due at.
// The consoles are headless (standard input and output /dev/null), as on a
// board that runs its nodes without a local screen: one pty per visit.
// Each caller answers a hunt's summary at once with a key and a menu key, so
// that a new hunt begins; a step's first byte is then every first byte that
// comes after a whole second, once the answer to the caller's keys is in.

#include <poll.h>
#include <sched.h>

#include <cmath>
#include <memory>
#include <thread>

#include "bench/bench_visit.hpp"
#include "bench/figures.hpp"
#include "bench/proc_stats.hpp"

namespace bench {
namespace {

constexpr int kVisits = 200;
constexpr int kCores = 2;
constexpr int kWindowSeconds = 20;
constexpr int kReferenceSeconds = 3;
constexpr double kNever = 1e300;
constexpr std::chrono::seconds kStartTimeout{60};

double real_seconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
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

// Steps whose whole second has passed by `now` came with this read.
void steps_book(Caller& caller, double now, const Window& window, std::vector<double>& lateness) {
    if (caller.awaiting) {
        caller.awaiting = false;
        caller.next_second = std::floor(now) + 1;
        return;
    }
    for (; caller.next_second <= now; caller.next_second += 1)
        if (window.holds(caller.next_second))
            lateness.push_back((now - caller.next_second) * 1000);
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

class Crowd {
public:
    explicit Crowd(const Cores& cores) : cores_(cores) {}
    bool start();
    // Pumps every caller's line once, waiting up to timeout_ms.
    void pump(int timeout_ms);
    bool all_hunting() const;
    std::uint64_t cpu_ns_of_all() const;
    Window window;
    std::vector<double> lateness;

private:
    const Cores& cores_;
    std::vector<Caller> callers_;
    std::vector<pollfd> fds_;
};

bool Crowd::start() {
    for (int i = 0; i < kVisits; ++i) {
        Caller caller{std::make_unique<BenchVisit>(rich_caller(false))};
        if (!caller.visit->start())
            return false;
        sched_setaffinity(caller.visit->pid(), sizeof cores_.doors, &cores_.doors);
        fds_.push_back({caller.visit->caller_fd(), POLLIN, 0});
        callers_.push_back(std::move(caller));
    }
    return true;
}

void Crowd::pump(int timeout_ms) {
    if (::poll(fds_.data(), fds_.size(), timeout_ms) <= 0)
        return;
    const auto stamp = Clock::now();
    const double now = real_seconds();
    for (std::size_t i = 0; i < fds_.size(); ++i) {
        if (!fds_[i].revents || callers_[i].visit->read_caller(stamp) == 0)
            continue;
        steps_book(callers_[i], now, window, lateness);
        caller_drive(callers_[i]);
    }
}

bool Crowd::all_hunting() const {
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

// Pumps until the real clock reaches `moment`.
void pump_until(Crowd& crowd, double moment) {
    for (double now = real_seconds(); now < moment; now = real_seconds())
        crowd.pump(static_cast<int>((moment - now) * 1000) + 1);
}

struct CrowdResult {
    double cpu_percent = 0;
    std::vector<double> lateness_ms;
};

// CPU is read half a second after the window's whole seconds, away from the steps.
std::optional<CrowdResult> crowd_in_hunts(const Cores& cores) {
    Crowd crowd(cores);
    if (!crowd.start())
        return std::nullopt;
    const double give_up = real_seconds() + static_cast<double>(kStartTimeout.count());
    while (!crowd.all_hunting() && real_seconds() < give_up)
        crowd.pump(100);
    if (!crowd.all_hunting())
        return std::nullopt;
    crowd.window.from = std::ceil(real_seconds()) + 1;
    crowd.window.to = crowd.window.from + kWindowSeconds;
    pump_until(crowd, crowd.window.from + 0.5);
    const std::uint64_t before = crowd.cpu_ns_of_all();
    pump_until(crowd, crowd.window.to + 0.5);
    const std::uint64_t after = crowd.cpu_ns_of_all();
    return CrowdResult{static_cast<double>(after - before) / 1e9 / kWindowSeconds * 100, crowd.lateness};
}

// The same count of never-sleeping loops on the same cores.
double never_sleeping_crowd(const Cores& cores) {
    std::vector<std::unique_ptr<BenchVisit>> loops;
    for (int i = 0; i < kVisits; ++i) {
        loops.push_back(std::make_unique<BenchVisit>(other_program(kNeverSleepingDoor, {std::to_string(kReferenceSeconds + 3)}, false)));
        if (!loops.back()->start())
            return 0;
        sched_setaffinity(loops.back()->pid(), sizeof cores.doors, &cores.doors);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto sum = [&] {
        std::uint64_t ns = 0;
        for (const auto& loop : loops)
            ns += cpu_ns(loop->pid()).value_or(0);
        return ns;
    };
    const std::uint64_t before = sum();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kReferenceSeconds));
    const std::uint64_t after = sum();
    return static_cast<double>(after - before) / 1e9 / (ms_between(start, Clock::now()) / 1000) * 100;
}

}  // namespace

std::vector<Row> crowd_figures() {
    progress(std::to_string(kVisits) + " visits in hunts on " + std::to_string(kCores) + " cores, " +
             std::to_string(kWindowSeconds) + " s");
    const Cores cores = cores_split();
    cpu_set_t own;
    sched_getaffinity(0, sizeof own, &own);
    if (!cores.rest_empty)
        sched_setaffinity(0, sizeof cores.rest, &cores.rest);
    const auto crowd = crowd_in_hunts(cores);
    const double reference = crowd ? never_sleeping_crowd(cores) : 0;
    sched_setaffinity(0, sizeof own, &own);
    if (!crowd)
        return {};
    const double p99 = quantile(crowd->lateness_ms, 0.99);
    const std::string steps = std::to_string(crowd->lateness_ms.size()) + " steps, the latest " +
                              std::to_string(quantile(crowd->lateness_ms, 1.0)).substr(0, 6) + " ms";
    return {
        {"200 visits at once, all in hunts, on 2 cores: CPU of all", "under 20 % of one core", crowd->cpu_percent,
         "% of a core", crowd->cpu_percent < 20, "200 never-sleeping poll loops on the same 2 cores", reference},
        {"the same 200 visits: lateness of each step's first byte after its whole second, 99th percentile (" +
             steps + ")",
         "under 50 ms", p99, "ms", p99 < 50, "", 0},
    };
}

}  // namespace bench
