// A caller on Debian's own telnet client, in a terminal of its own, reaching
// the door over loopback.

#include <gtest/gtest.h>

#include <chrono>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;


TEST(TelnetClient, WelcomeKeysAtOnceAndOneEnterIsOneKey) {
    DoorSetup setup;
    setup.line = CallerLine::telnet_client;
    DoorRun run(setup);
    ASSERT_TRUE(run.start());
    // Waiting for the charged minute as well fixes the time left at 44 before any key is sent; the
    // record checked at the end holds the same number.
    ASSERT_TRUE(run.wait_until("the prompt on both sides", [](const TerminalScreen& caller,
                                                             const TerminalScreen& sysop) {
        return caller.shows(kPrompt) && sysop.shows(kPrompt) && sysop.shows("TimeLeft = 44");
    }));
    run.with_screens([](const TerminalScreen& caller, const TerminalScreen&) {
        EXPECT_TRUE(text_at(caller, 1, 5, "Welcome to ", 0x0A));
        EXPECT_TRUE(text_at(caller, 6, 2, "░▒▓█░█▓▒░", 0x0A)) << "eight bits reach the caller";
        return 0;
    });
    EXPECT_TRUE(run.main_window_matches());

    // A key without Enter: the client must be in character mode.
    run.caller_type("h");
    ASSERT_TRUE(run.wait_caller_text("Press a key to view the scoring tables."));
    // Telnet sends Enter as two bytes, a carriage return followed by a line feed or a zero byte,
    // and the second must not count as a key.
    run.caller_type("\r");
    ASSERT_TRUE(run.wait_caller_text("Press a key to play."));
    // A stray second key would need a moment to act, so a check made at once could pass too early.
    run.pause(1500ms);
    EXPECT_TRUE(run.with_screens([](const auto& caller, const auto&) { return caller.shows("Press a key to play."); }))
        << "the Enter that showed the tables must not also leave them\n" << run.report();
    // A second real Enter leaves the tables, which shows that the page was still waiting for a
    // key.
    run.caller_type("\r");
    ASSERT_TRUE(run.wait_caller_text(kPrompt));
    run.caller_type("q");
    ASSERT_TRUE(run.wait_caller_text("Returning you to the BBS"));
    EXPECT_TRUE(run.exits_with(0));
    EXPECT_EQ(run.node().read("Corvale.Tym"), time_record("John Smith", 44));
}

}  // namespace
}  // namespace e2e
