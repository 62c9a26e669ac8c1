// A caller who takes none of the line's output holds the node for a minute
// of the monotonic clock, then is a dropped line: no record, no leaving
// entry. One who reads slowly but steadily, 30 bytes a second as a 300 bit/s
// line does, is never cut. The sockets have the kernel's smallest buffers,
// the clock is stepped, and the help's pages, asked for again and again,
// give the door more to send than the buffers hold.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"
#include "tests/reliability/visit_end_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The last second still running, and the step by which the line is cut.
constexpr int kStillRunningAfter = 58;
constexpr int kCutBy = 62;
constexpr int kSlowReaderSeconds = 120;
constexpr std::size_t kSlowReaderBytes = 30;
// The help's two pages, a key for each, and back at the menu.
constexpr std::string_view kHelpRound = "H  ";
constexpr int kHelpRounds = 40;

DoorSetup small_buffers(SocketBuffers buffers) {
    DoorSetup setup;
    setup.line = CallerLine::socket;
    setup.socket_buffers = buffers;
    setup.keep_door_end = true;
    setup.stepped_clock = true;
    return setup;
}

// At the first prompt the caller stops reading and asks for the help pages
// until the door's end of the line takes no more.
testing::AssertionResult caller_stops_reading(DoorRun& run) {
    if (auto at_prompt = at_first_prompt(run); !at_prompt)
        return at_prompt;
    run.set_caller_reading(false);
    std::string keys;
    for (int i = 0; i < kHelpRounds; ++i)
        keys += kHelpRound;
    run.caller_type(keys);
    for (const auto give_up = std::chrono::steady_clock::now() + kWait; !run.caller_output_full();) {
        if (std::chrono::steady_clock::now() > give_up)
            return testing::AssertionFailure() << "the caller's line never filled\n" << run.report();
        run.pause(20ms);
    }
    return testing::AssertionSuccess();
}

// Steps the clock until a step goes unanswered, as it does when the door has
// ended; the steps sent, or max_steps + 1 when every one was answered.
int steps_until_unanswered(DoorRun& run, int max_steps) {
    for (int steps = 1; steps <= max_steps; ++steps)
        if (!run.step_to_next_second())
            return steps;
    return max_steps + 1;
}

struct Sockets {
    const char* name;
    SocketBuffers buffers;
};

void PrintTo(const Sockets& sockets, std::ostream* out) {
    *out << sockets.name;
}

class NeverReadingCaller : public testing::TestWithParam<Sockets> {};

TEST_P(NeverReadingCaller, IsADroppedLineAfterAMinute) {
    DoorRun run(small_buffers(GetParam().buffers));
    ASSERT_TRUE(caller_stops_reading(run));
    ASSERT_TRUE(run.step_seconds(kStillRunningAfter)) << "cut before the minute was over";
    const int ended_at = kStillRunningAfter + steps_until_unanswered(run, kCutBy - kStillRunningAfter);
    EXPECT_LE(ended_at, kCutBy) << "still running a minute after the line took its last byte";
    ASSERT_TRUE(run.exits_with(2));
    EXPECT_FALSE(run.node().read("Corvale.Tym").has_value()) << "a dropped line wrote its record";
    EXPECT_TRUE(log_lines_whole(run.node().read("Brakmor.Log").value_or(""), false));
    EXPECT_TRUE(dropped_line_seen(run));
}

INSTANTIATE_TEST_SUITE_P(Lines, NeverReadingCaller,
                         testing::Values(Sockets{"UnixPair", SocketBuffers::small_unix},
                                         Sockets{"Tcp", SocketBuffers::small_tcp}),
                         [](const auto& info) { return std::string(info.param.name); });

// On TCP, whose kernel frees what the caller reads as it reads it: a Unix
// pair frees a write's space only once all of it has been read.
TEST(SlowCaller, IsNeverCutAndLeavesNormally) {
    DoorRun run(small_buffers(SocketBuffers::small_tcp));
    ASSERT_TRUE(caller_stops_reading(run));
    std::size_t taken = 0;
    int held_back = 0;
    for (int second = 0; second < kSlowReaderSeconds; ++second) {
        taken += static_cast<std::size_t>(run.caller_read(kSlowReaderBytes));
        ASSERT_TRUE(run.step_to_next_second()) << "cut after " << second << " seconds of a steady reader";
        held_back += run.caller_output_full();
    }
    EXPECT_EQ(held_back, kSlowReaderSeconds) << "seconds in which the reader did not hold the output back";
    EXPECT_GT(taken, 0u);
    run.set_caller_reading(true);
    run.caller_type("Q");
    ASSERT_TRUE(run.exits_with(0, 30s));
    EXPECT_TRUE(run.node().read("Corvale.Tym").has_value()) << "no record of the normal end";
    const std::string log = run.node().read("Brakmor.Log").value_or("");
    EXPECT_TRUE(log_lines_whole(log, true));
    EXPECT_NE(log.find("Leaving brakmor with "), std::string::npos) << "no leaving entry\n" << log;
}

}  // namespace
}  // namespace e2e
