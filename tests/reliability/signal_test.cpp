// Signals from the board and the sysop's keyboard, sent to the real program:
// a hang-up (SIGHUP), a board's time-out (SIGTERM), SIGQUIT, SIGUSR1, SIGUSR2
// and SIGALRM end the visit as a dropped line, and so does SIGINT except in
// a local run, which it ends normally; a crash (SIGABRT, SIGSEGV, SIGBUS,
// SIGFPE, SIGILL) still gives the terminals and the line's flags back before
// the signal kills the program; SIGPIPE changes nothing; Ctrl-C on a raw
// terminal is a key.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"
#include "tests/reliability/door_process.hpp"
#include "tests/reliability/visit_end_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

enum class Line { pty, socket, stdio, local };

DoorSetup setup_for(Line line) {
    DoorSetup setup;
    if (line == Line::socket) {
        setup.line = CallerLine::socket;
        setup.keep_door_end = true;
    }
    if (line == Line::stdio)
        setup.com1 = "stdio";
    if (line == Line::local)
        (*setup.drop_file)[3] = "COM0";
    return setup;
}

// On a stdio line the game is drawn on the program's own terminal, which the
// harness shows as the sysop's; otherwise the caller must see it too.
testing::AssertionResult at_prompt(DoorRun& run, Line line) {
    if (line == Line::pty || line == Line::socket)
        return at_first_prompt(run);
    if (auto started = run.start(); !started)
        return started;
    return run.wait_sysop_text(kPrompt);
}

// Keys for the game come from the caller on a pty line, and from the
// program's own terminal on a stdio line or in a local run.
void game_key(DoorRun& run, Line line, std::string_view key) {
    if (line == Line::pty || line == Line::socket)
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

enum class Ending { dropped, normal, crash };

struct EndingSignal {
    const char* name;
    int signal;
    Line line;
    Where where;
    Ending ending = Ending::dropped;
};

void PrintTo(const EndingSignal& c, std::ostream* out) {
    *out << c.name;
}

int exit_code_for(const EndingSignal& c) {
    return c.ending == Ending::crash ? 128 + c.signal : c.ending == Ending::normal ? 0 : 2;
}

// What the sysop sees of the end: the dropped-line message, or the closing
// notice of a normal end; a crash leaves the last screen as it stood.
testing::AssertionResult end_seen(const DoorRun& run, const EndingSignal& c) {
    if (c.ending == Ending::crash)
        return testing::AssertionSuccess();
    if (c.ending == Ending::normal) {
        if (run.with_screens([](const auto&, const auto& sysop) { return sysop.shows("has ended and handed"); }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no closing notice\n" << run.report();
    }
    if (c.line == Line::stdio)
        return message_written(run) ? testing::AssertionSuccess() : testing::AssertionFailure() << run.report();
    return dropped_line_seen(run);
}

// The program's own terminal: the sysop's console, or on a stdio line the
// caller's line as well.
testing::AssertionResult terminal_given_back(const DoorRun& run) {
    if (same_termios(run.sysop_termios(), run.sysop_termios_at_start()))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "terminal settings not given back";
}

// The exit code, or 128 + the signal that killed the program, in time.
testing::AssertionResult ends_as(DoorRun& run, const EndingSignal& c) {
    if (c.ending != Ending::crash)
        return run.exits_with(exit_code_for(c), c.ending == Ending::normal ? 5s : 1s);
    return run.killed_by(c.signal, 1s);
}

class EndingSignalTest : public testing::TestWithParam<EndingSignal> {};

TEST_P(EndingSignalTest, EndsAsItsKindSaysAndGivesEverythingBack) {
    const EndingSignal& c = GetParam();
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    DoorRun run(setup_for(c.line));
    ASSERT_TRUE(at_prompt(run, c.line));
    ASSERT_TRUE(go_to(run, c.line, c.where));
    const auto pid = door_pid(run.node().node());
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, c.signal), 0);
    ASSERT_TRUE(ends_as(run, c));
    EXPECT_TRUE(end_seen(run, c));
    EXPECT_TRUE(terminal_given_back(run));
    if (c.line == Line::socket) {
        EXPECT_EQ(run.door_end_flags() & O_NONBLOCK, 0) << "the socket was left non-blocking";
    }
    const std::string log = run.node().read("Brakmor.Log").value_or("");
    if (c.ending == Ending::normal) {
        EXPECT_TRUE(run.node().read("Corvale.Tym").has_value());
        EXPECT_NE(log.find("Leaving brakmor with"), std::string::npos) << log;
    } else {
        EXPECT_FALSE(run.node().read("Corvale.Tym").has_value());
    }
    EXPECT_TRUE(log_lines_whole(log, c.ending == Ending::normal));
    EXPECT_TRUE(only_door_files(run));
}

INSTANTIATE_TEST_SUITE_P(
    Door, EndingSignalTest,
    testing::Values(EndingSignal{"hup_at_prompt", SIGHUP, Line::pty, Where::prompt},
                    EndingSignal{"term_in_hunt", SIGTERM, Line::pty, Where::hunt},
                    EndingSignal{"term_in_chat", SIGTERM, Line::pty, Where::chat},
                    EndingSignal{"hup_on_stdio", SIGHUP, Line::stdio, Where::prompt},
                    EndingSignal{"term_on_stdio_in_hunt", SIGTERM, Line::stdio, Where::hunt},
                    EndingSignal{"hup_local", SIGHUP, Line::local, Where::prompt},
                    EndingSignal{"term_local_in_hunt", SIGTERM, Line::local, Where::hunt},
                    EndingSignal{"term_local_in_chat", SIGTERM, Line::local, Where::chat},
                    EndingSignal{"hup_on_socket", SIGHUP, Line::socket, Where::prompt},
                    EndingSignal{"quit_on_socket", SIGQUIT, Line::socket, Where::prompt},
                    EndingSignal{"usr1_in_hunt", SIGUSR1, Line::pty, Where::hunt},
                    EndingSignal{"usr2_on_socket_in_hunt", SIGUSR2, Line::socket, Where::hunt},
                    EndingSignal{"alrm_in_chat", SIGALRM, Line::pty, Where::chat},
                    EndingSignal{"quit_local", SIGQUIT, Line::local, Where::prompt},
                    EndingSignal{"int_on_socket", SIGINT, Line::socket, Where::prompt},
                    EndingSignal{"int_on_stdio", SIGINT, Line::stdio, Where::prompt},
                    EndingSignal{"int_local", SIGINT, Line::local, Where::prompt, Ending::normal},
                    EndingSignal{"int_local_in_hunt", SIGINT, Line::local, Where::hunt, Ending::normal},
                    EndingSignal{"abrt_on_socket", SIGABRT, Line::socket, Where::prompt, Ending::crash},
                    EndingSignal{"segv_on_socket_in_hunt", SIGSEGV, Line::socket, Where::hunt, Ending::crash},
                    EndingSignal{"bus_on_stdio", SIGBUS, Line::stdio, Where::prompt, Ending::crash},
                    EndingSignal{"fpe_local", SIGFPE, Line::local, Where::prompt, Ending::crash},
                    EndingSignal{"ill_on_pty", SIGILL, Line::pty, Where::prompt, Ending::crash}),
    [](const auto& info) { return std::string(info.param.name); });

// A SIGKILL gives nothing back, so the board's socket must never have been
// changed: its file status flags are the board's own after the door is gone.
TEST(Signals, KillLeavesTheBoardsSocketAsItWas) {
    DoorRun run(setup_for(Line::socket));
    ASSERT_TRUE(at_prompt(run, Line::socket));
    const int before = run.door_end_flags();
    ASSERT_GE(before, 0);
    const auto pid = door_pid(run.node().node());
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, SIGKILL), 0);
    ASSERT_TRUE(run.killed_by(SIGKILL, 5s));
    EXPECT_EQ(run.door_end_flags(), before);
    EXPECT_EQ(run.door_end_flags() & O_NONBLOCK, 0) << "the socket was left non-blocking";
}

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
