// Every signal that would end the door, from 1 to SIGRTMAX, taken from the
// kernel's default actions and sent to the real program at the menu: the
// ones a board or its limits send on purpose end the visit as a dropped
// line, every other one kills the door as a crash does, and either way the
// sysop's terminal and the socket's file status flags are given back first.
// SIGPIPE and SIGXFSZ are ignored; SIGINT and SIGKILL are tested elsewhere.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/signal_defaults.hpp"
#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"
#include "tests/reliability/door_process.hpp"
#include "tests/reliability/visit_end_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

enum class Ending { dropped, killed, ignored };

struct SignalCase {
    int signal;
    Ending ending;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << "signal " << c.signal;
}

// Sent on purpose by a board, a user or the system's limits.
bool is_board_signal(int signal) {
    for (int board : {SIGHUP, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF})
        if (signal == board)
            return true;
    return false;
}

Ending ending_for(int signal) {
    if (signal == SIGPIPE || signal == SIGXFSZ)
        return Ending::ignored;
    return is_board_signal(signal) ? Ending::dropped : Ending::killed;
}

// Every signal whose default ends a process and that a program can catch
// (the C library keeps the two below SIGRTMIN for itself).
std::vector<SignalCase> ending_signals() {
    std::vector<SignalCase> cases;
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        const bool reserved = signal > SIGSYS && signal < SIGRTMIN;
        if (signal_ends_process(signal) && signal != SIGKILL && signal != SIGINT && !reserved)
            cases.push_back({signal, ending_for(signal)});
    }
    return cases;
}

std::string case_name(int signal) {
    if (signal >= SIGRTMIN)
        return "rt" + std::to_string(signal - SIGRTMIN);
    std::string name = sigabbrev_np(signal);
    return name;
}

// The exit as the case says; an ignored signal leaves the visit going on to
// a normal end.
testing::AssertionResult ends_as(DoorRun& run, const SignalCase& c) {
    if (c.ending == Ending::dropped)
        return run.exits_with(2);
    if (c.ending == Ending::ignored) {
        if (auto stepped = run.step_seconds(1); !stepped)
            return stepped;
        run.caller_type("q");
        return run.exits_with(0);
    }
    return run.killed_by(c.signal, 5s);
}

class EverySignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(EverySignalTest, EndsAsItsKindSaysAndGivesEverythingBack) {
    const SignalCase& c = GetParam();
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    DoorSetup setup;
    setup.stepped_clock = true;
    setup.line = CallerLine::socket;
    setup.keep_door_end = true;
    DoorRun run(setup);
    ASSERT_TRUE(at_first_prompt(run));
    const auto pid = door_pid(run.node().node());
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, c.signal), 0);
    ASSERT_TRUE(ends_as(run, c));
    EXPECT_TRUE(same_termios(run.sysop_termios(), run.sysop_termios_at_start())) << "terminal not given back";
    EXPECT_EQ(run.door_end_flags() & O_NONBLOCK, 0) << "the socket was left non-blocking";
    EXPECT_EQ(run.node().read("Corvale.Tym").has_value(), c.ending == Ending::ignored);
    if (c.ending == Ending::dropped) {
        EXPECT_TRUE(dropped_line_seen(run));
    }
}

INSTANTIATE_TEST_SUITE_P(Door, EverySignalTest, testing::ValuesIn(ending_signals()),
                         [](const auto& info) { return case_name(info.param.signal); });

}  // namespace
}  // namespace e2e
