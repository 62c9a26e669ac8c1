// Signals from the board and the sysop's keyboard, sent to the real program:
// a hang-up (SIGHUP) and a board's time-out (SIGTERM) end the visit as a
// dropped line; SIGPIPE changes nothing; Ctrl-C on a raw terminal is a key.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"
#include "tests/reliability/door_process.hpp"
#include "tests/reliability/visit_end_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

enum class Line { pty, stdio, local };

DoorSetup setup_for(Line line) {
    DoorSetup setup;
    if (line == Line::stdio)
        setup.com1 = "stdio";
    if (line == Line::local)
        (*setup.drop_file)[3] = "COM0";
    return setup;
}

// On a stdio line the game is drawn on the program's own terminal, which the
// harness shows as the sysop's; otherwise the caller must see it too.
testing::AssertionResult at_prompt(DoorRun& run, Line line) {
    if (line == Line::pty)
        return at_first_prompt(run);
    if (auto started = run.start(); !started)
        return started;
    return run.wait_sysop_text(kPrompt);
}

// Keys for the game come from the caller on a pty line, and from the
// program's own terminal on a stdio line or in a local run.
void game_key(DoorRun& run, Line line, std::string_view key) {
    if (line == Line::pty)
        run.caller_type(key);
    else
        run.sysop_type(key);
}

testing::AssertionResult hunt_on(DoorRun& run) {
    return run.wait_until("the prompt gone and a hunt on", [](const TerminalScreen&, const TerminalScreen& sysop) {
        return !sysop.shows(kPrompt) && (sysop.shows("__O") || sysop.shows("O__"));
    });
}

enum class Where { prompt, hunt, chat };

testing::AssertionResult go_to(DoorRun& run, Line line, Where where) {
    if (where == Where::hunt) {
        game_key(run, line, "x");
        return hunt_on(run);
    }
    if (where == Where::chat) {
        run.sysop_press(SysopKey::alt_c);
        return run.wait_sysop_text("Chat mode initiated...");
    }
    return testing::AssertionSuccess();
}

// The message in any colour: on a stdio line it follows the game's last
// colour on the program's terminal, which is black on black at a prompt.
bool message_written(const DoorRun& run) {
    return run.with_screens([](const TerminalScreen&, const TerminalScreen& sysop) {
        for (int row = 0; row < sysop.rows(); ++row) {
            std::string text;
            for (int col = 0; col < sysop.cols(); ++col)
                text += static_cast<char>(sysop.cell(row, col).ch < 128 ? sysop.cell(row, col).ch : '?');
            if (text.find(kDropped) != std::string::npos)
                return true;
        }
        return false;
    });
}

struct EndingSignal {
    const char* name;
    int signal;
    Line line;
    Where where;
};

void PrintTo(const EndingSignal& c, std::ostream* out) {
    *out << c.name;
}

class EndingSignalTest : public testing::TestWithParam<EndingSignal> {};

TEST_P(EndingSignalTest, EndsAsADroppedLine) {
    const EndingSignal& c = GetParam();
    DoorRun run(setup_for(c.line));
    ASSERT_TRUE(at_prompt(run, c.line));
    ASSERT_TRUE(go_to(run, c.line, c.where));
    const auto pid = door_pid(run.node().node());
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, c.signal), 0);
    ASSERT_TRUE(run.exits_with(2, 1s));
    if (c.line == Line::stdio) {
        EXPECT_TRUE(message_written(run) && same_termios(run.sysop_termios(), run.sysop_termios_at_start()))
            << run.report();
    } else {
        EXPECT_TRUE(dropped_line_seen(run));
    }
    EXPECT_FALSE(run.node().read("Corvale.Tym").has_value());
    EXPECT_TRUE(log_lines_whole(run.node().read("Brakmor.Log").value_or(""), false));
    EXPECT_TRUE(only_door_files(run));
}

INSTANTIATE_TEST_SUITE_P(Door, EndingSignalTest,
                         testing::Values(EndingSignal{"hup_at_prompt", SIGHUP, Line::pty, Where::prompt},
                                         EndingSignal{"term_in_hunt", SIGTERM, Line::pty, Where::hunt},
                                         EndingSignal{"term_in_chat", SIGTERM, Line::pty, Where::chat},
                                         EndingSignal{"hup_on_stdio", SIGHUP, Line::stdio, Where::prompt},
                                         EndingSignal{"term_on_stdio_in_hunt", SIGTERM, Line::stdio, Where::hunt},
                                         EndingSignal{"hup_local", SIGHUP, Line::local, Where::prompt},
                                         EndingSignal{"term_local_in_hunt", SIGTERM, Line::local, Where::hunt},
                                         EndingSignal{"term_local_in_chat", SIGTERM, Line::local, Where::chat}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Signals, BrokenPipeIsIgnored) {
    DoorRun run;
    ASSERT_TRUE(at_first_prompt(run));
    const auto pid = door_pid(run.node().node());
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, SIGPIPE), 0);
    run.pause(300ms);
    EXPECT_FALSE(run.exit_code().has_value()) << run.report();
    run.caller_type("q");
    ASSERT_TRUE(run.exits_with(0));
    EXPECT_EQ(run.node().read("Corvale.Tym"), time_record("John Smith", 44));
}

struct CtrlC {
    const char* name;
    Line line;
};

void PrintTo(const CtrlC& c, std::ostream* out) {
    *out << c.name;
}

class CtrlCTest : public testing::TestWithParam<CtrlC> {};

// Ctrl-C at the menu is a key like any other but Q and H: a hunt begins.
TEST_P(CtrlCTest, OnTheRawTerminalIsAKey) {
    DoorRun run(setup_for(GetParam().line));
    ASSERT_TRUE(at_prompt(run, GetParam().line));
    run.sysop_type("\x03");
    ASSERT_TRUE(hunt_on(run));
    EXPECT_FALSE(run.exit_code().has_value());
    run.sysop_type("\x03");
    run.pause(200ms);
    EXPECT_FALSE(run.exit_code().has_value()) << run.report();
}

INSTANTIATE_TEST_SUITE_P(Door, CtrlCTest,
                         testing::Values(CtrlC{"sysop_console", Line::pty}, CtrlC{"stdio_line", Line::stdio},
                                         CtrlC{"local_run", Line::local}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
