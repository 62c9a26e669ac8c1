// The ends of a visit that time and the caller make at the menu: a key at
// the prompt with too few minutes for a hunt, an idle minute that leaves too
// few, the sysop's Down key, and a hang-up during the farewell after the
// records of a normal end are written. Every timing is on the stepped clock.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"

namespace e2e {
namespace {

constexpr const char* kTooLittle = "You do not have enough time left for a hunt!";
constexpr const char* kPlayAgain = "Please play again when you have more time.";

// A stepped visit of a caller with minutes left (3 a shot).
DoorSetup with_minutes(int minutes) {
    DoorSetup setup;
    setup.stepped_clock = true;
    (*setup.drop_file)[11] = std::to_string(minutes);
    return setup;
}

// A normal end: the message where the menu draws it when it was due, the
// record and the leaving entry with the minutes left, exit code 0.
testing::AssertionResult normal_end(DoorRun& run, int minutes, bool too_little) {
    if (auto exited = run.exits_with(0); !exited)
        return exited;
    const bool shown = run.with_screens([](const TerminalScreen& caller, const TerminalScreen&) {
        return text_at(caller, 12, 19, kTooLittle, 0x0C) && text_at(caller, 13, 20, kPlayAgain, 0x0B);
    });
    if (shown != too_little)
        return testing::AssertionFailure() << "the too-little-time message " << (shown ? "shown" : "missing") << "\n"
                                           << run.report();
    if (run.node().read("Corvale.Tym") != time_record("John Smith", minutes))
        return testing::AssertionFailure() << "no record of " << minutes << " minutes\n" << run.report();
    bool crlf = false;
    const auto log = dos_lines(run.node().read("Brakmor.Log").value_or(""), &crlf);
    if (log.empty() || !is_log_entry(log.back(), "Leaving brakmor with " + std::to_string(minutes) + " minutes."))
        return testing::AssertionFailure() << "no leaving entry for " << minutes << " minutes";
    return testing::AssertionSuccess();
}

struct KeyCase {
    const char* name;
    const char* key;
    bool too_little;  // the message, and no hunt
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class KeyBelowThePriceTest : public testing::TestWithParam<KeyCase> {};

// Three minutes, charged one at the first prompt: two left, a shot costs three.
TEST_P(KeyBelowThePriceTest, StartsNoHuntAndEndsNormally) {
    DoorRun run(with_minutes(3));
    ASSERT_TRUE(at_first_prompt(run, 2));
    ASSERT_TRUE(run.step_seconds(2));
    EXPECT_FALSE(run.exit_code().has_value()) << "the first prompt's charge closed the prompt";
    run.caller_type(GetParam().key);
    EXPECT_TRUE(normal_end(run, 2, GetParam().too_little));
    EXPECT_FALSE(run.with_screens([](const TerminalScreen& caller, const TerminalScreen&) {
        return caller.shows("__O") || caller.shows("O__");
    })) << "a hunt began";
}

INSTANTIATE_TEST_SUITE_P(Menu, KeyBelowThePriceTest,
                         testing::Values(KeyCase{"hunt_key", "x", true}, KeyCase{"enter", "\r", true},
                                         KeyCase{"quit", "q", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// H shows the help as always; back at the menu the time is too short.
TEST(KeyBelowThePrice, HelpStillShowsTheHelp) {
    DoorRun run(with_minutes(3));
    ASSERT_TRUE(at_first_prompt(run, 2));
    run.caller_type("h");
    ASSERT_TRUE(run.wait_caller_text("Press a key to view the scoring tables."));
    EXPECT_FALSE(run.exit_code().has_value());
}

// Four minutes: three after the first prompt, enough for a shot until the
// next idle minute, which ends the visit without a key.
TEST(IdleAtThePrompt, TheMinuteThatLeavesTooFewEndsTheVisit) {
    DoorRun run(with_minutes(4));
    ASSERT_TRUE(at_first_prompt(run, 3));
    ASSERT_TRUE(run.step_seconds(60));
    EXPECT_FALSE(run.exit_code().has_value()) << "ended before the minute";
    // The step that charges the minute ends the visit: the door answers it
    // with no further wait.
    EXPECT_FALSE(run.step_to_next_second());
    EXPECT_TRUE(normal_end(run, 2, true));
}

// The sysop's Down key takes minutes below the price, and ends nothing.
TEST(IdleAtThePrompt, DownKeyEndsNothingByItself) {
    DoorRun run(with_minutes(6));
    ASSERT_TRUE(at_first_prompt(run, 5));
    for (int left = 4; left >= 1; --left) {
        run.sysop_press(SysopKey::down);
        ASSERT_TRUE(run.wait_sysop_text("TimeLeft = " + std::to_string(left)));
    }
    ASSERT_TRUE(run.step_seconds(30));
    EXPECT_FALSE(run.exit_code().has_value()) << run.report();
    EXPECT_TRUE(run.wait_caller_text(kPrompt));
}

// The records come before the farewell; a caller gone during its dots has
// still left normally.
TEST(Farewell, HangUpDuringItIsANormalEnd) {
    DoorSetup setup;
    setup.stepped_clock = true;
    DoorRun run(setup);
    ASSERT_TRUE(at_first_prompt(run));
    run.caller_type("q");
    ASSERT_TRUE(run.wait_caller_text("Thank you for using another fine"));
    run.hang_up();
    EXPECT_TRUE(normal_end(run, 44, false));
    EXPECT_TRUE(run.with_screens([](const TerminalScreen&, const TerminalScreen& sysop) {
        return sysop.shows("has ended and handed") && !sysop.shows("User dropped carrier!");
    })) << run.report();
}

}  // namespace
}  // namespace e2e
