// A sysop's terminal that stops reading (a frozen window, an ssh session
// whose network died): the caller's visit plays on, a hang-up or a board's
// signal still ends it in time, and once the terminal reads again it shows
// the current screen.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"
#include "tests/reliability/door_process.hpp"
#include "tests/reliability/visit_end_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kEndTime = 1000ms;

bool hunting(const TerminalScreen& caller, const TerminalScreen&) {
    return !caller.shows(kPrompt) && (caller.shows("__O") || caller.shows("O__"));
}

// From the menu, a summary or a hunt: keys until a hunt is on.
testing::AssertionResult into_a_hunt(DoorRun& run) {
    for (int tries = 0; tries < 5; ++tries) {
        if (run.with_screens(hunting))
            return testing::AssertionSuccess();
        run.caller_type("x");
        run.wait_until("a hunt on the caller's screen", hunting, 2000ms);
    }
    return run.wait_until("a hunt on the caller's screen", hunting, 0ms);
}

// The door fills the unread terminal: every shrink and grow of the window
// makes it redraw everything, until the terminal takes no more; it must
// then stay full for a second of a hunt, which draws every step.
testing::AssertionResult console_full(DoorRun& run) {
    for (int resizes = 0; resizes < 100 && !run.sysop_output_full(); ++resizes) {
        run.sysop_resize(resizes % 2 ? 25 : 24, 80);
        run.pause(50ms);
    }
    run.sysop_resize(25, 80);
    run.pause(1000ms);
    if (run.sysop_output_full())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the sysop's terminal still takes output";
}

testing::AssertionResult stuck_in_a_hunt(DoorRun& run) {
    if (auto prompt = at_first_prompt(run); !prompt)
        return prompt;
    run.set_sysop_reading(false);
    if (auto hunt = into_a_hunt(run); !hunt)
        return hunt;
    return console_full(run);
}

// A minute with the console unread: the caller keeps playing (a key every
// ten seconds, a new hunt whenever one has ended) and the caller's screen
// changes in every ten seconds; read again, the console shows the caller's
// screen; stuck again, a hang-up ends the visit within a second.
TEST(StuckConsole, AMinuteUnreadThenReadAgainThenAHangUp) {
    DoorRun run;
    ASSERT_TRUE(stuck_in_a_hunt(run));
    const auto caller_text = [&run] {
        return run.with_screens([](const TerminalScreen& caller, const TerminalScreen&) { return caller.text(); });
    };
    int still = 0;
    for (int slice = 0; slice < 6; ++slice) {
        const std::string before = caller_text();
        run.caller_type("x");
        run.pause(10000ms);
        still += caller_text() == before;
    }
    EXPECT_EQ(still, 0) << "the caller's screen stood still in " << still << " of six ten-second slices";
    ASSERT_FALSE(run.exit_code().has_value()) << run.report();

    run.set_sysop_reading(true);
    EXPECT_TRUE(run.main_window_matches());

    run.set_sysop_reading(false);
    ASSERT_TRUE(into_a_hunt(run));
    ASSERT_TRUE(console_full(run));
    const auto hung_up_at = std::chrono::steady_clock::now();
    run.hang_up();
    ASSERT_TRUE(run.exits_with(2, kEndTime));
    const auto took = std::chrono::steady_clock::now() - hung_up_at;
    EXPECT_LT(took, kEndTime);
    RecordProperty("hang_up_to_exit_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_TRUE(same_termios(run.sysop_termios(), run.sysop_termios_at_start()));
}

struct StuckEnd {
    const char* name;
    int signal;
};

void PrintTo(const StuckEnd& c, std::ostream* out) {
    *out << c.name;
}

class StuckConsoleSignalTest : public testing::TestWithParam<StuckEnd> {};

TEST_P(StuckConsoleSignalTest, EndsTheVisitWithinASecond) {
    DoorRun run;
    ASSERT_TRUE(stuck_in_a_hunt(run));
    const auto pid = door_pid(run.node().node());
    ASSERT_TRUE(pid);
    const auto sent_at = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(*pid, GetParam().signal), 0);
    ASSERT_TRUE(run.exits_with(2, kEndTime));
    RecordProperty("signal_to_exit_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                             std::chrono::steady_clock::now() - sent_at)
                                                             .count()));
    EXPECT_TRUE(same_termios(run.sysop_termios(), run.sysop_termios_at_start()));
    EXPECT_FALSE(run.node().read("Corvale.Tym").has_value());
}

INSTANTIATE_TEST_SUITE_P(Door, StuckConsoleSignalTest,
                         testing::Values(StuckEnd{"sigterm", SIGTERM}, StuckEnd{"sighup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
