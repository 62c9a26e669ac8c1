// The harness checked on its own, with small shell programs in place of the
// door: the rendering of both sides, the keys, the lines, hang-ups and exits.

#include <gtest/gtest.h>
#include <libtelnet.h>

#include <chrono>

#include "tests/e2e/caller_stream.hpp"
#include "tests/e2e/door_run.hpp"
#include "tests/e2e/terminal_screen.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

DoorSetup shell(const std::string& script, CallerLine line = CallerLine::pty) {
    DoorSetup setup;
    setup.program = "/bin/sh";
    setup.args = std::vector<std::string>{"-c", script};
    setup.line = line;
    return setup;
}

struct CellCase {
    const char* name;
    const char* bytes;  // as the caller's line carries them
    int col;
    char32_t ch;
    int attr;
    bool homes_on_clear = true;  // false: an xterm-style terminal
};

// What a BBS caller's terminal shows for the door's bytes.
const CellCase kCellCases[] = {
    {"bold_green_is_light_green", "\x1b[0;1;32;40mA", 0, U'A', 0x0A},
    {"black_on_black", "\x1b[0;30;40mB", 0, U'B', 0x00},
    {"blink_white_on_blue", "\x1b[0;5;37;44mC", 0, U'C', 0x97},
    {"brown_is_6_yellow_is_14", "\x1b[0;33mD\x1b[1mE", 1, U'E', 0x0E},
    {"indexed_bright_blue", "\x1b[38;5;12mF", 0, U'F', 0x09},
    {"rgb_near_red", "\x1b[38;2;250;0;0mG", 0, U'G', 0x04},
    {"default_colours_are_white_on_black", "H", 0, U'H', 0x07},
    {"cp437_shade", "\xb0\xb1\xb2\xdb", 2, U'\u2593', 0x07},
    {"cp437_double_rule", "\xcd", 0, U'\u2550', 0x07},
    {"erase_screen_homes_the_cursor", "abc\x1b[2JZ", 0, U'Z', 0x07},
    {"xterm_erase_screen_leaves_the_cursor", "abc\x1b[2JZ", 3, U'Z', 0x07, false},
    {"cursor_forward", "\x1b[4CW", 4, U'W', 0x07},
};

void PrintTo(const CellCase& c, std::ostream* out) {
    *out << c.name;
}

class CallerCellTest : public testing::TestWithParam<CellCase> {};

TEST_P(CallerCellTest, ShowsGlyphAndColour) {
    const CellCase& c = GetParam();
    TerminalScreen screen(kRows, kCols, [](std::string_view) {});
    CallerDecoder decoder(false, c.homes_on_clear);
    screen.feed(decoder.decode(c.bytes));
    const SeenCell cell = screen.cell(0, c.col);
    EXPECT_EQ(cell.ch, c.ch);
    EXPECT_EQ(cell.attr(), c.attr);
}

INSTANTIATE_TEST_SUITE_P(Harness, CallerCellTest, testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HarnessDecoder, SequencesSplitAcrossReadsStillHome) {
    TerminalScreen screen(kRows, kCols, [](std::string_view) {});
    CallerDecoder decoder(false);
    for (const char* piece : {"xyz\x1b", "[", "2", "J", "\xdb"})
        screen.feed(decoder.decode(piece));
    EXPECT_EQ(screen.cell(0, 0).glyph, 0xDB);
    EXPECT_EQ(screen.cell(0, 1).ch, U' ');
}

TEST(HarnessDecoder, TextInItsBackgroundColourReadsAsBlank) {
    TerminalScreen screen(kRows, kCols, [](std::string_view) {});
    CallerDecoder decoder(false);
    screen.feed(decoder.decode("\x1b[0;1;33;40mO__\x1b[0;30;40mO__\x1b[0;1;30;40mO__"));
    EXPECT_EQ(screen.row_text(0).substr(0, 9), "O__   O__");
    EXPECT_EQ(screen.cell(0, 3).ch, U'O');
}

TEST(HarnessDecoder, Utf8CallerPassesBytesThrough) {
    TerminalScreen screen(kRows, kCols, [](std::string_view) {});
    CallerDecoder decoder(true);
    screen.feed(decoder.decode("\xe2\x96\x91"));
    EXPECT_EQ(screen.cell(0, 0).glyph, 0xB0);
}

TEST(HarnessTelnet, AcceptsOffersStripsCommandsAndDoublesIac) {
    std::string line;
    std::string data;
    TelnetPeer peer([&](std::string_view b) { line += b; }, [&](std::string_view d) { data += d; });
    peer.receive("\xff\xfb\x01" "a\xff\xff" "b\xff\xfb\x18");
    EXPECT_EQ(data, "a\xff" "b");
    EXPECT_EQ(line, "\xff\xfd\x01\xff\xfe\x18");  // DO ECHO, DONT TERMINAL-TYPE
    EXPECT_EQ(peer.door_options(), std::vector<int>{TELNET_TELOPT_ECHO});
    line.clear();
    peer.send("\xff" "c");
    EXPECT_EQ(line, "\xff\xff" "c");
}

TEST(HarnessRun, BothScreensRenderAndCompareCellByCell) {
    DoorRun run(shell(
        "stty -echo < \"$BRAKMOR_COM1\"\n"
        "printf '\\033[1;33mHi\\033[0;36m \\260\\261\\262\\333' > \"$BRAKMOR_COM1\"\n"
        "printf '\\033[1;33mHi\\033[0;36m \\342\\226\\221\\342\\226\\222\\342\\226\\223\\342\\226\\210'\n"
        "read go < \"$BRAKMOR_COM1\"\n"
        "printf '\\033[6;1HX' > \"$BRAKMOR_COM1\"\n"
        "sleep 10\n"));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_until("both sides drawn", [](const TerminalScreen& caller, const TerminalScreen& sysop) {
        return caller.shows("Hi ░▒▓█") && sysop.shows("Hi ░▒▓█");
    }));
    EXPECT_EQ(run.caller_cell(0, 0).attr(), 0x0E);
    EXPECT_EQ(run.sysop_cell(0, 4).glyph, 0xB1);
    EXPECT_EQ(run.sysop_cell(0, 4).attr(), 0x03);
    EXPECT_TRUE(run.main_window_matches());

    run.caller_type("go\r");
    ASSERT_TRUE(run.wait_until("the caller's extra X", [](const TerminalScreen& caller, const TerminalScreen&) {
        return caller.cell(5, 0).ch == U'X';
    }));
    const testing::AssertionResult differs = run.main_window_matches(300ms);
    EXPECT_FALSE(differs);
    EXPECT_NE(std::string(differs.message()).find("1 cells differ\ncaller row 6 col 1"), std::string::npos)
        << differs.message();
}

TEST(HarnessRun, SysopKeysFollowTheTerminalsCursorKeyMode) {
    DoorRun run(shell(
        "stty raw -echo\n"
        "printf 'ready '; dd bs=3 count=1 2>/dev/null | od -An -tx1\n"
        "printf '\\033[?1h\\033=ready2 '; dd bs=3 count=1 2>/dev/null | od -An -tx1\n"
        "dd bs=2 count=1 2>/dev/null | od -An -tx1; sleep 10\n"));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_sysop_text("ready "));
    run.sysop_press(SysopKey::up);
    ASSERT_TRUE(run.wait_sysop_text("1b 5b 41"));
    ASSERT_TRUE(run.wait_sysop_text("ready2 "));
    run.sysop_press(SysopKey::up);
    ASSERT_TRUE(run.wait_sysop_text("1b 4f 41"));
    run.sysop_press(SysopKey::alt_c);
    EXPECT_TRUE(run.wait_sysop_text("1b 63"));
}

TEST(HarnessRun, HangUpEndsTheReaderAndTheLastScreenStays) {
    DoorRun run(shell("printf 'x\\r\\n' > Corvale.Tym\n"
                      // The line is opened before the harness is told to hang up: a pty's
                      // name opened after the hang-up may already be another test's pty.
                      "exec 3< \"$BRAKMOR_COM1\"\n"
                      "printf 'waiting'; cat <&3 > /dev/null; printf '\\r\\nline gone'; exit 2\n"));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_sysop_text("waiting"));
    const auto hung_up_at = std::chrono::steady_clock::now();
    run.hang_up();
    ASSERT_TRUE(run.exits_with(2, 2s));
    EXPECT_LT(std::chrono::steady_clock::now() - hung_up_at, 1s);
    EXPECT_NE(run.sysop_text().find("line gone"), std::string::npos) << run.report();
    EXPECT_EQ(run.node().file_names(), (std::vector<std::string>{"Brakmor.Cfg", "Corvale.Tym", "DORINFO1.DEF"}));
    EXPECT_EQ(run.node().read("DORINFO1.DEF").value_or("").substr(0, 23), "Brakmor Test BBS\r\nSAM\r\n");
    EXPECT_EQ(run.node().read("Corvale.Tym"), "x\r\n");
}

TEST(HarnessRun, TelnetSocketBothWays) {
    DoorRun run(shell("printf '\\377\\373\\001hello' >&3\n"
                      "od -An -tx1 -N3 <&3\n"
                      "od -An -tx1 -N3 <&3\n"
                      "sleep 10\n",
                      CallerLine::telnet_socket));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_caller_text("hello"));
    ASSERT_TRUE(run.wait_sysop_text("ff fd 01"));
    EXPECT_EQ(run.telnet_door_options(), std::vector<int>{TELNET_TELOPT_ECHO});
    run.caller_type("\xff" "k");
    EXPECT_TRUE(run.wait_sysop_text("ff ff 6b"));
}

TEST(HarnessRun, TcpLineIsAcceptedFromTheProgram) {
    DoorRun run(shell("printf 'over tcp' | socat - \"TCP:${BRAKMOR_COM1#telnet+tcp:}\"; sleep 10\n",
                      CallerLine::telnet_tcp));
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(run.wait_caller_text("over tcp"));
}

TEST(HarnessRun, RealTelnetClientShowsWhatComesAndHangsUp) {
    DoorRun run(shell("printf '\\033[2J\\033[1;32mwelcome \\260' >&3; cat <&3 > /dev/null; exit 2\n",
                      CallerLine::telnet_client));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_caller_text("welcome"));
    EXPECT_EQ(run.caller_cell(0, 0).attr(), 0x0A);
    run.hang_up();
    EXPECT_TRUE(run.exits_with(2));
}

TEST(HarnessRun, FailedWaitShowsBothScreensAndTheEnd) {
    DoorRun run(shell("printf 'on the console'; exit 5\n"));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.exits_with(5));
    const testing::AssertionResult missing = run.wait_caller_text("never shown", 200ms);
    ASSERT_FALSE(missing);
    const std::string message = missing.message();
    EXPECT_NE(message.find("the program ended waiting for the caller to see \"never shown\""), std::string::npos);
    EXPECT_NE(message.find("program: exit code 5"), std::string::npos);
    EXPECT_NE(message.find("--- caller's screen ---"), std::string::npos);
    EXPECT_NE(message.find(" 0|on the console"), std::string::npos) << message;
}

TEST(HarnessRun, CleanEnvironmentAndTerminalSize) {
    DoorRun run(shell("env | sort | tr '\\n' ' '; stty size; tty; sleep 10\n"));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_sysop_text("25 80"));
    const std::string seen = run.sysop_text();
    EXPECT_NE(seen.find("BRAKMOR_COM1=/dev/pts/"), std::string::npos) << seen;
    EXPECT_NE(seen.find("LANG=C.UTF-8"), std::string::npos) << seen;
    EXPECT_NE(seen.find("TERM=xterm"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("USER="), std::string::npos) << seen;
}

}  // namespace
}  // namespace e2e
