// A caller who hangs up at a random moment of a scripted visit: during the
// start-up output, at the menu, in the help pages, in a hunt, at the summary,
// in a chat or during the farewell. Visits run eight at a time; the moments
// come from one seeded generator, printed so that a failure can be replayed
// (BRAKMOR_HANGUP_SEED=n, and BRAKMOR_HANGUP_RUN=i for one visit alone). The
// seed is fixed unless BRAKMOR_HANGUP_SEED=fresh asks for a new one (the soak
// runs). The door's clocks are stepped: a hunt's steps come when the visit's
// script makes them, however loaded the machine.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"
#include "tests/reliability/door_process.hpp"
#include "tests/reliability/visit_end_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kVisits = 200;
constexpr int kAtOnce = 8;
constexpr std::uint32_t kFixedSeed = 2112;
// The door's clock stands still after the hang-up, so a door that waited
// for its clock rather than the line would never end; this bound is only
// the kernel's delivery of the hang-up and the door's way out, eight
// visits at once on a loaded machine.
constexpr auto kEndAfterHangUp = 10s;
// Of a delay in the script, each whole part of this is a step of the hunt.
constexpr int kStepEveryMs = 500;

enum class Stage { start_up, menu, help, hunt, summary, chat, farewell, count };
constexpr const char* kStageNames[] = {"start-up", "menu", "help", "hunt", "summary", "chat", "farewell"};

// Where and when the line drops: the stage, then up to two delays (ms)
// between the scripted steps of that stage.
struct Moment {
    Stage stage;
    int first_ms;
    int second_ms;
    int choice;          // a gun 4 to 8, or which way a chat or help goes on
    bool older_record;   // an older Corvale.Tym lies in the directory
};

Moment moment_for(std::uint32_t seed, int index) {
    std::seed_seq mix{seed, static_cast<std::uint32_t>(index)};
    std::mt19937 random(mix);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    return Moment{static_cast<Stage>(pick(0, static_cast<int>(Stage::count) - 1)), pick(0, 1200), pick(0, 1200),
                  pick(4, 8), pick(0, 1) == 1};
}

std::string describe(const Moment& m, int index) {
    std::ostringstream out;
    out << "visit " << index << ": " << kStageNames[static_cast<int>(m.stage)] << ", " << m.first_ms << " ms then "
        << m.second_ms << " ms, choice " << m.choice << (m.older_record ? ", older record" : "");
    return out.str();
}

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A delay of the hunt's script: steps of the door's clock, then the rest of
// it in real time.
testing::AssertionResult let_time_pass(DoorRun& run, int ms) {
    if (auto stepped = run.step_seconds(ms / kStepEveryMs); !stepped)
        return stepped;
    sleep_ms(ms % kStepEveryMs);
    return testing::AssertionSuccess();
}

// The scripted steps up to the moment of the hang-up.
testing::AssertionResult play_until(DoorRun& run, const Moment& m) {
    if (m.stage == Stage::start_up) {
        if (auto started = run.start(); !started)
            return started;
        const auto pid = door_pid(run.node().node());
        if (!pid || !wait_caller_line_open(*pid))
            return testing::AssertionFailure() << "the door never opened the line\n" << run.report();
        // From the line's opening to the first prompt takes a few milliseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(m.first_ms * 5));
        return testing::AssertionSuccess();
    }
    if (auto ready = at_first_prompt(run); !ready)
        return ready;
    switch (m.stage) {
    case Stage::help:
        run.caller_type("h");
        if (m.choice > 6) {
            if (auto first = run.wait_caller_text("Press a key to view the scoring tables."); !first)
                return first;
            run.caller_type(" ");
        }
        sleep_ms(m.first_ms / 2);
        break;
    case Stage::hunt:
        run.caller_type("x");
        if (auto passed = let_time_pass(run, m.first_ms); !passed)
            return passed;
        run.caller_type(std::string(1, static_cast<char>('0' + m.choice)));
        return let_time_pass(run, m.second_ms);
    case Stage::summary:
        run.caller_type("x");
        sleep_ms(m.first_ms / 4);
        run.caller_type("f");
        return let_time_pass(run, m.second_ms);  // the summary comes a step or two later
    case Stage::chat:
        run.sysop_press(SysopKey::alt_c);
        sleep_ms(m.first_ms / 4);
        run.caller_type("hello sysop");
        run.sysop_type("hi");
        if (m.choice > 6)
            run.sysop_press(SysopKey::alt_c);  // back to the welcome screen
        sleep_ms(m.second_ms / 4);
        break;
    case Stage::farewell:
        run.caller_type("q");
        sleep_ms(m.first_ms * 3 / 4);  // seven dots, 100 ms apart
        break;
    default:
        sleep_ms(m.first_ms);
    }
    return testing::AssertionSuccess();
}

// The end of the visit as the order of its steps makes it: the time-change
// record and the leaving entry are written before anything of the end is
// sent, with no look at the line between them, so both are there or neither
// is; once they are, a hang-up during the farewell is still a normal end, so
// the visit ends with code 0 exactly when the record is written.
void check_farewell_end(DoorRun& run, const Moment& m, std::ostream& problems) {
    const std::optional<int> code = run.exit_code();
    const auto record = run.node().read("Corvale.Tym");
    const std::string log = run.node().read("Brakmor.Log").value_or("");
    const bool leaving = log.find("Leaving brakmor with 44 minutes.") != std::string::npos;
    const bool written = record == time_record("John Smith", 44);
    const auto untouched = m.older_record ? std::optional(older_time_record()) : std::nullopt;
    if (written != leaving || (!written && record != untouched))
        problems << "the record and the leaving entry disagree (leaving entry " << leaving << ")\n";
    if (code == 2 && written)
        problems << "a dropped line, though the record of a normal end was written\n";
    if (code == 2 && !dropped_line_seen(run))
        problems << dropped_line_seen(run).message() << "\n";
    if (code == 0 && !written)
        problems << "a normal end without the record\n";
    if (code == 0 && !same_termios(run.sysop_termios(), run.sysop_termios_at_start()))
        problems << "the sysop's terminal settings were not given back\n";
    if (!log_lines_whole(log, true))
        problems << log_lines_whole(log, true).message() << "\n";
}

void check_dropped_end(DoorRun& run, const Moment& m, std::ostream& problems) {
    if (auto seen = dropped_line_seen(run); !seen)
        problems << seen.message() << "\n";
    const auto record = run.node().read("Corvale.Tym");
    if (m.older_record ? record != older_time_record() : record.has_value())
        problems << "Corvale.Tym was touched: " << record.value_or("(none)") << "\n";
    if (auto log = log_lines_whole(run.node().read("Brakmor.Log").value_or(""), false); !log)
        problems << log.message() << "\n";
}

// One visit; what went wrong, or nothing.
std::string hang_up_visit(const Moment& m) {
    std::ostringstream problems;
    DoorSetup stepped;
    stepped.stepped_clock = true;
    DoorRun run(stepped);
    if (m.older_record)
        std::ofstream(run.node().node() / "Corvale.Tym", std::ios::binary) << older_time_record();
    if (auto played = play_until(run, m); !played)
        return played.message();
    run.hang_up();
    // A farewell may also end normally (check_farewell_end says when).
    const bool ended =
        run.exits_with(2, kEndAfterHangUp) || (m.stage == Stage::farewell && run.exit_code() == 0);
    if (!ended)
        return "no end with code 2 after the hang-up\n" + run.report();
    if (m.stage == Stage::farewell)
        check_farewell_end(run, m, problems);
    else
        check_dropped_end(run, m, problems);
    if (auto files = only_door_files(run); !files)
        problems << files.message() << "\n";
    return problems.str();
}

std::uint32_t chosen_seed() {
    const char* given = std::getenv("BRAKMOR_HANGUP_SEED");
    if (!given)
        return kFixedSeed;
    if (std::string_view(given) == "fresh")
        return std::random_device{}();
    return static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10));
}

std::vector<int> chosen_visits() {
    if (const char* one = std::getenv("BRAKMOR_HANGUP_RUN"))
        return {std::atoi(one)};
    std::vector<int> all(kVisits);
    for (int i = 0; i < kVisits; ++i)
        all[i] = i;
    return all;
}

TEST(DroppedLine, TwoHundredRandomMomentsEndTheVisitCleanly) {
    const std::uint32_t seed = chosen_seed();
    std::printf("hang-up moments from seed %u (replay: BRAKMOR_HANGUP_SEED=%u)\n", seed, seed);
    RecordProperty("seed", std::to_string(seed));
    const std::vector<int> visits = chosen_visits();
    std::vector<std::string> problems(visits.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kAtOnce; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < visits.size();)
                problems[i] = hang_up_visit(moment_for(seed, visits[i]));
        });
    for (std::thread& worker : workers)
        worker.join();
    for (std::size_t i = 0; i < visits.size(); ++i)
        EXPECT_EQ(problems[i], "") << describe(moment_for(seed, visits[i]), visits[i]) << ", seed " << seed;
}

}  // namespace
}  // namespace e2e
