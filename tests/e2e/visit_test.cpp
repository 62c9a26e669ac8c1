// Whole visits of the standard caller, John Smith with 45 minutes, seen from
// both sides: the welcome screen, the status bar and the sysop's hot keys,
// a chat, the normal end and a caller who hangs up.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kParticulars = "'John Smith' from 'New York, Ny' on at 57600bps - COM1";

// Takes a string, not a char, because "═" is three bytes in UTF-8; 78 of them fill columns 2 to
// 79.
std::string repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// The welcome screen and the menu prompt as the caller must see them.
const std::vector<Placed> kWelcome = {
    {1, 5, "Welcome to ", 0x0A},
    {1, 16, "Brakmor v1.0", 0x0E},
    {4, 12, "Each shot is worth ", 0x0D},
    {4, 31, "3", 0x09},
    {4, 32, " minutes.  Your minutes remaining:", 0x0D},
    {4, 67, "45", 0x09},
    {5, 2, repeat("═", 78), 0x0F},
    {6, 2, "░▒▓█░█▓▒░", 0x0A},
    {6, 71, "▓█▓░▒▓█▒░", 0x0A},
    {12, 2, "░░▒▓██▓▒█", 0x0A},
    {19, 71, "░▒█▒░▓▒▒▓", 0x0A},
    {20, 2, repeat("═", 78), 0x0F},
    {21, 20, "^", 0x0C},
    {21, 60, "^", 0x0C},
    {22, 19, "<", 0x09},
    {22, 20, "4", 0x0D},
    {22, 60, "8", 0x0D},
    {22, 61, ">", 0x09},
    {23, 9, "Type the number of the gun to fire.  Press ", 0x0B},
    {23, 52, "F", 0x0C},
    {23, 53, " to forfit the hunt.", 0x0B},
    {12, 27, "Press ", 0x0B},
    {12, 33, "Q ", 0x0C},
    {12, 35, "to Quit, ", 0x0B},
    {12, 44, "H ", 0x0C},
    {12, 46, "for Help,", 0x0B},
    {13, 27, "or any other key for a ", 0x0B},
    {13, 50, "hunt", 0x0E},
    {13, 54, ":", 0x0B},
};

// Goes through kWelcome with EXPECT, so one run reports each wrong place. The table wants 45
// minutes on row 4 while at_first_prompt() has waited for 44 on the status bar: the screen was
// drawn before the prompt charged its minute.
void expect_welcome(DoorRun& run) {
    run.with_screens([&](const TerminalScreen& caller, const TerminalScreen&) {
        for (const Placed& p : kWelcome)
            EXPECT_TRUE(text_at(caller, p.row, p.col, p.text, p.attr));
        return 0;
    });
    EXPECT_TRUE(run.main_window_matches());
}

// The farewell on the caller's rows 22 and 23, the dots in seven colours.
void expect_farewell(const DoorRun& run) {
    run.with_screens([&](const TerminalScreen& caller, const TerminalScreen&) {
        EXPECT_TRUE(text_at(caller, 22, 1, "Thank you for using another fine ", 0x0F));
        EXPECT_TRUE(text_at(caller, 22, 34, "Zentholm/Qivarro", 0x0A));
        EXPECT_TRUE(text_at(caller, 22, 50, " product.", 0x0F));
        EXPECT_TRUE(text_at(caller, 23, 1, "Returning you to the BBS", 0x0A));
        // The dots stand two columns apart, at 26, 28 and on to 38, and their attributes run from
        // 0x09 to 0x0F.
        for (int dot = 0; dot < 7; ++dot)
            EXPECT_TRUE(text_at(caller, 23, 26 + 2 * dot, ".", 0x09 + dot));
        return 0;
    });
}

// What a normal end leaves: the time record, the log, the sysop's terminal.
void expect_normal_end_files(const DoorRun& run, int minutes) {
    EXPECT_EQ(run.node().read("Corvale.Tym"), time_record("John Smith", minutes));
    bool crlf = false;
    // A missing log becomes an empty text with no lines; crlf stays true for that, and the size
    // check below is what fails.
    const auto log = dos_lines(run.node().read("Brakmor.Log").value_or(""), &crlf);
    EXPECT_TRUE(crlf);
    // Needed before front() and log[1] are used. ASSERT returns from this helper alone, so the
    // calling test runs on, already marked as failed.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), std::string(64, '*'));
    EXPECT_TRUE(is_log_entry(log[1], "John Smith logged into Brakmor with 45 minutes")) << log[1];
    EXPECT_TRUE(is_log_entry(log.back(), "Leaving brakmor with " + std::to_string(minutes) + " minutes."))
        << log.back();
    EXPECT_TRUE(same_termios(run.sysop_termios(), run.sysop_termios_at_start()));
}

// After the end the sysop's terminal shows the closing notice, light red and
// light green, and neither the status bar nor the game.
void expect_closing_notice(const DoorRun& run) {
    run.with_screens([](const TerminalScreen&, const TerminalScreen& sysop) {
        bool red = false;
        bool green = false;
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kCols; ++col) {
                // One glyph of each colour anywhere is enough; blanks are left out, since a blank
                // can hold an attribute with no glyph to show in it.
                const SeenCell cell = sysop.cell(row, col);
                red = red || (!cell.blank() && cell.attr() == 0x0C);
                green = green || (!cell.blank() && cell.attr() == 0x0A);
            }
        EXPECT_TRUE(red && green) << sysop.text();
        EXPECT_FALSE(sysop.shows("TimeLeft")) << sysop.text();
        EXPECT_FALSE(sysop.shows("Welcome to ")) << sysop.text();
        return 0;
    });
}

TEST(Visit, WelcomeScreenAndStatusBar) {
    DoorRun run;
    ASSERT_TRUE(at_first_prompt(run));
    expect_welcome(run);
    run.with_screens([](const TerminalScreen& caller, const TerminalScreen& sysop) {
        EXPECT_TRUE(text_at(sysop, 24, 1, kParticulars, 0x4F));
        EXPECT_TRUE(text_at(sysop, 25, 1, "Graphics: On  SecLvl = 100  TimeLeft = 44", 0x4F));
        // text_at() counts from 1 and cell() from 0, so this is the last cell of row 24, well past
        // the text. The mask keeps the background bits, and 0x40 is red.
        EXPECT_EQ(sysop.cell(23, 79).attr() & 0x70, 0x40) << "the whole bar is red";
        EXPECT_EQ(caller.row_text(23), std::string(80, ' ')) << "the status bar is the sysop's alone";
        return 0;
    });
}

// One key press and what the bar must show after it: row24 has to be on row 24, while row25 may be
// on either row of the bar.
struct HotKey {
    SysopKey key;
    const char* row24;  // expected on the status bar's rows
    const char* row25;
};

// The keys form a chain, each expectation resting on the presses before it: INS brings back the
// user's line, then the minutes go from 44 to 45, 44 and 43. Waiting for each result keeps the
// presses apart, and the record of 43 shows that the sysop's changes reach the file.
TEST(Visit, HotKeysChangeTheStatusBarAndTheMinutesOnly) {
    const HotKey keys[] = {
        {SysopKey::home, "<INS>=User Stats - <DEL>=Program Info - <HOME>=Help Screen - <ALT-C>=Chat Mode",
         "<UPARROW>=TimeLeft+1 - <DOWNARROW>=TimeLeft-1"},
        {SysopKey::del, "Brakmor", "Brakmor"},
        {SysopKey::insert, kParticulars, "TimeLeft = 44"},
        {SysopKey::up, kParticulars, "TimeLeft = 45"},
        {SysopKey::down, kParticulars, "TimeLeft = 44"},
        {SysopKey::down, kParticulars, "TimeLeft = 43"},
    };
    DoorRun run;
    ASSERT_TRUE(at_first_prompt(run));
    for (const HotKey& k : keys) {
        run.sysop_press(k.key);
        ASSERT_TRUE(run.wait_until(std::string("the status bar to show ") + k.row24 + " / " + k.row25,
                                   [&](const TerminalScreen&, const TerminalScreen& sysop) {
                                       const std::string bar = sysop.row_text(23) + sysop.row_text(24);
                                       return sysop.row_text(23).find(k.row24) != std::string::npos &&
                                              bar.find(k.row25) != std::string::npos;
                                   }));
    }
    EXPECT_TRUE(run.main_window_matches());
    run.caller_type("q");
    ASSERT_TRUE(run.exits_with(0));
    EXPECT_EQ(run.node().read("Corvale.Tym"), time_record("John Smith", 43));
}

// Goes into chat and back with the same key, ALT-C, waiting after each step so that no typing
// arrives before the mode it is meant for. The final q shows that the menu's prompt still takes
// keys after the chat.
TEST(Visit, ChatBothWaysThenTheWelcomeScreenAgain) {
    DoorRun run;
    ASSERT_TRUE(at_first_prompt(run));
    run.sysop_press(SysopKey::alt_c);
    ASSERT_TRUE(run.wait_until("chat on both sides", [](const TerminalScreen& caller, const TerminalScreen& sysop) {
        return caller.shows("Chat mode initiated...") && sysop.shows("Chat mode initiated...");
    }));
    EXPECT_FALSE(run.with_screens([](const auto& caller, const auto&) { return caller.shows("Welcome to "); }));
    run.sysop_type("Hello");
    ASSERT_TRUE(run.wait_caller_text("Hello"));
    // The return splits this into two lines, and ok is typed last, so its arrival on both sides
    // means the line before it has been handled.
    run.caller_type("hi sysop\rok");
    ASSERT_TRUE(run.wait_until("the caller's lines on both sides", [](const TerminalScreen& caller,
                                                                       const TerminalScreen& sysop) {
        return caller.shows("ok") && sysop.shows("ok") && sysop.shows("hi sysop");
    }));
    run.with_screens([](const TerminalScreen& caller, const TerminalScreen&) {
        const CursorPos sysop_said = caller.find("Hello");
        const CursorPos caller_said = caller.find("hi sysop");
        EXPECT_EQ(caller.cell(sysop_said.row, sysop_said.col).attr(), 0x0A) << "the sysop types in light green";
        EXPECT_EQ(caller.cell(caller_said.row, caller_said.col).attr(), 0x0B) << "the caller in light cyan";
        EXPECT_EQ(caller.find("ok").row, caller_said.row + 1);
        EXPECT_EQ(caller.find("ok").col, 0);
        // find() counts rows from 0 and text_at() from 1, hence the added 1.
        EXPECT_TRUE(text_at(caller, 1 + caller.find("Chat mode initiated...").row, 1, "Chat mode initiated...", 0x0D));
        return 0;
    });
    EXPECT_TRUE(run.main_window_matches());
    run.sysop_press(SysopKey::alt_c);
    ASSERT_TRUE(run.wait_until("the welcome screen again", [](const TerminalScreen& caller,
                                                              const TerminalScreen& sysop) {
        // The new text alone is not enough: the wait also asks that the chat's heading is gone for
        // the caller and the user's line is back on the bar, so a half-drawn screen does not pass.
        return caller.shows("Your minutes remaining:") && sysop.shows("Your minutes remaining:") &&
               !caller.shows("Chat mode") && sysop.shows(kParticulars);
    }));
    EXPECT_TRUE(run.main_window_matches());
    run.caller_type("q");
    EXPECT_TRUE(run.exits_with(0));
}

// A caller on an xterm-style terminal, whose clear leaves the cursor where
// it was: the cursor stands elsewhere before the door starts and before a
// chat ends, and the welcome screen still lands in place both times.
TEST(Visit, XtermStyleCallerSeesTheWelcomeScreenInPlace) {
    DoorSetup setup;
    setup.caller_homes_on_clear = false;
    // Row 14, column 40: a screen drawn without first moving the cursor home would start there,
    // and expect_welcome() would find its texts displaced.
    setup.caller_screen_at_start = "\x1b[14;40H";
    DoorRun run(setup);
    ASSERT_TRUE(at_first_prompt(run));
    expect_welcome(run);
    run.sysop_press(SysopKey::alt_c);
    ASSERT_TRUE(run.wait_caller_text("Chat mode initiated..."));
    // Ten lines move the cursor well away from the top before the chat ends; waiting for the last
    // word makes sure they have all been shown.
    run.caller_type("one\rtwo\rthree\rfour\rfive\rsix\rseven\reight\rnine\rten\r");
    ASSERT_TRUE(run.wait_caller_text("ten"));
    run.sysop_press(SysopKey::alt_c);
    ASSERT_TRUE(run.wait_until("the welcome screen again", [](const TerminalScreen& caller, const TerminalScreen&) {
        return caller.shows("Your minutes remaining:") && !caller.shows("Chat mode");
    }));
    // The chat's repaint draws the screen with the minutes of now; the
    // prompt is not drawn again.
    run.with_screens([&](const TerminalScreen& caller, const TerminalScreen&) {
        for (const Placed& p : kWelcome) {
            // Stopping before row 12 leaves out the prompt on rows 12 and 13. Of the rows that
            // remain, just the number on row 4 differs: 45 at the start, 44 after the first
            // prompt's charge.
            if (p.row < 12) {
                EXPECT_TRUE(text_at(caller, p.row, p.col, p.text == "45" ? "44" : p.text, p.attr));
            }
        }
        return 0;
    });
    run.caller_type("q");
    EXPECT_TRUE(run.exits_with(0));
}

// A lost caller ends with code 2, unlike the 0 of a normal end, and the files differ too: no time
// record, and a log that stops after the login. The sysop's terminal must still be given back as
// it was.
TEST(Visit, CallerWhoHangsUpAtTheMenu) {
    DoorRun run;
    ASSERT_TRUE(at_first_prompt(run));
    // Taken before the hang-up, so the second allowed covers the hang-up itself as well as the
    // door's answer.
    const auto hung_up_at = std::chrono::steady_clock::now();
    run.hang_up();
    ASSERT_TRUE(run.exits_with(2, 1s));
    EXPECT_LT(std::chrono::steady_clock::now() - hung_up_at, 1s);
    EXPECT_TRUE(run.with_screens([](const auto&, const auto& sysop) { return sysop.shows("User dropped carrier!"); }))
        << run.report();
    EXPECT_FALSE(run.with_screens([](const auto&, const auto& sysop) { return sysop.shows("TimeLeft"); }))
        << "the windows are closed before the message";
    EXPECT_TRUE(same_termios(run.sysop_termios(), run.sysop_termios_at_start()));
    EXPECT_FALSE(run.node().read("Corvale.Tym").has_value());
    bool crlf = false;
    const auto log = dos_lines(run.node().read("Brakmor.Log").value_or(""), &crlf);
    // Two lines, the row of stars and the login; ASSERT guards the use of log[1] below.
    ASSERT_EQ(log.size(), 2u) << "no leaving entry";
    EXPECT_TRUE(is_log_entry(log[1], "John Smith logged into Brakmor with 45 minutes")) << log[1];
}

struct LineCase {
    // Becomes the end of the test's name, so it holds letters, digits and underscores, and no two
    // cases of a suite share one.
    const char* name;
    CallerLine line;
    bool utf8;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class VisitOverLine : public testing::TestWithParam<LineCase> {};

// The same visit over every kind of line: welcome, Q, farewell, files.
TEST_P(VisitOverLine, WelcomeQuitAndFarewell) {
    DoorSetup setup;
    setup.line = GetParam().line;
    setup.utf8_caller = GetParam().utf8;
    DoorRun run(setup);
    ASSERT_TRUE(at_first_prompt(run));
    expect_welcome(run);
    // A capital Q here, a small one in the other visits: both must quit.
    run.caller_type("Q");
    // Waiting for the seventh dot means the farewell is complete before its colours are read.
    ASSERT_TRUE(run.wait_caller_text("Returning you to the BBS . . . . . . ."));
    expect_farewell(run);
    // The files and the closing notice are read after the exit, when the door can change them no
    // more.
    ASSERT_TRUE(run.exits_with(0));
    expect_normal_end_files(run, 44);
    expect_closing_notice(run);
}

INSTANTIATE_TEST_SUITE_P(Door, VisitOverLine,
                         testing::Values(LineCase{"pty", CallerLine::pty, false},
                                         LineCase{"socket", CallerLine::socket, false},
                                         LineCase{"telnet_socket", CallerLine::telnet_socket, false},
                                         LineCase{"telnet_tcp", CallerLine::telnet_tcp, false},
                                         LineCase{"utf8_pty", CallerLine::pty, true},
                                         LineCase{"utf8_telnet_tcp", CallerLine::telnet_tcp, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class HangUpOverLine : public testing::TestWithParam<LineCase> {};

// No key is typed after the hang-up, so the door has to notice the lost line by itself while it
// waits at the prompt.
TEST_P(HangUpOverLine, EndsWithCodeTwoAtOnce) {
    DoorSetup setup;
    setup.line = GetParam().line;
    DoorRun run(setup);
    ASSERT_TRUE(at_first_prompt(run));
    run.hang_up();
    ASSERT_TRUE(run.exits_with(2, 1s));
    EXPECT_TRUE(run.with_screens([](const auto&, const auto& sysop) { return sysop.shows("User dropped carrier!"); }))
        << run.report();
    EXPECT_FALSE(run.node().read("Corvale.Tym").has_value());
}

INSTANTIATE_TEST_SUITE_P(Door, HangUpOverLine,
                         testing::Values(LineCase{"socket", CallerLine::socket, false},
                                         LineCase{"telnet_tcp", CallerLine::telnet_tcp, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A board that runs the door on the caller's own terminal: the door takes
// the line raw for the visit and gives it back as it found it.
TEST(Visit, StdioLineIsTheCallersTerminalAndIsGivenBack) {
    DoorSetup setup;
    setup.line = CallerLine::stdio;
    DoorRun run(setup);
    ASSERT_TRUE(run.start());
    // at_first_prompt() would also want the prompt on the sysop's screen; this run waits for the
    // caller's screen alone.
    ASSERT_TRUE(run.wait_caller_text(kPrompt));
    run.with_screens([](const TerminalScreen& caller, const TerminalScreen&) {
        EXPECT_TRUE(text_at(caller, 6, 2, "░▒▓█░█▓▒░", 0x0A));
        EXPECT_TRUE(text_at(caller, 12, 27, "Press ", 0x0B));
        return 0;
    });
    run.caller_type("q");
    ASSERT_TRUE(run.wait_caller_text("Returning you to the BBS . . . . . . ."));
    ASSERT_TRUE(run.exits_with(0));
    // Compared after the exit, as the line is raw during the visit.
    EXPECT_TRUE(same_termios(run.caller_termios(), run.caller_termios_at_start()));
    EXPECT_EQ(run.node().read("Corvale.Tym"), time_record("John Smith", 44));
}

// Hanging up the door's own terminal (the board's pty) is a lost carrier.
TEST(Visit, StdioCallerWhoHangsUp) {
    DoorSetup setup;
    setup.line = CallerLine::stdio;
    DoorRun run(setup);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_caller_text(kPrompt));
    run.hang_up();
    ASSERT_TRUE(run.exits_with(2, 1s));
    EXPECT_FALSE(run.node().read("Corvale.Tym").has_value());
}

TEST(Visit, TelnetLineOffersEchoAndBinary) {
    DoorSetup setup;
    setup.line = CallerLine::telnet_socket;
    DoorRun run(setup);
    ASSERT_TRUE(at_first_prompt(run));
    // The options are telnet's numbers, 1 for echo and 0 for binary. They may come in any order
    // and among others, so each is searched for.
    const std::vector<int> options = run.telnet_door_options();
    EXPECT_NE(std::find(options.begin(), options.end(), 1), options.end()) << "echo";
    EXPECT_NE(std::find(options.begin(), options.end(), 0), options.end()) << "binary";
}

}  // namespace
}  // namespace e2e
