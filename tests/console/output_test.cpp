// Output to both screens: text, colours, cursor moves, and what output does
// with keys that arrive while it runs.

#include "console/caller_line.hpp"
#include "console/door_output.hpp"
#include "console/door_input.hpp"
#include "common/program_end.hpp"
#include "line/port.hpp"
#include "tests/console/console_test.hpp"

namespace {

using OutputTest = ConsoleTest;

TEST_F(OutputTest, TabIsOneSpaceAndLineFeedIsCrLfOnBothSides) {
    EXPECT_EQ(door_print("a\tb\n", nullptr, main_window), 0);
    EXPECT_EQ(sent(), "a b\r\n");
    EXPECT_EQ(row(0), "a b");
    EXPECT_EQ(cursor().row, 1);
    EXPECT_EQ(cursor().col, 0);
}

TEST_F(OutputTest, NoWindowMeansNothingSentOrShown) {
    for (WinHandle window : {WinHandle{0}, WinHandle{99}}) {
        // The result is 0, as after a full print, so it does not tell that the text went nowhere.
        EXPECT_EQ(door_print("hello", nullptr, window), 0);
        EXPECT_EQ(sent(), "");
        EXPECT_EQ(row(0), "");
        EXPECT_EQ(win_handle(), main_window);
    }
}

TEST_F(OutputTest, PrintsIntoTheGivenWindowAndGivesTheActiveOneBack) {
    door_print("x", nullptr, status_window);
    EXPECT_EQ(row(23), "x");
    EXPECT_EQ(win_handle(), main_window);
}

TEST_F(OutputTest, CarrierWithLocalModeStillSends) {
    local_mode = 1;
    door_print("ok", nullptr, main_window);
    // door_print goes by the carrier and not by local_mode. door_show_file differs: in local mode
    // it sends nothing.
    EXPECT_EQ(sent(), "ok");
}

TEST_F(OutputTest, NoCarrierOnARemoteLineEndsTheProgramBeforeTheFirstCharacter) {
    line().set_carrier(false);
    try {
        door_print("lost", nullptr, main_window);
        // FAIL returns from the test, so the check on sent() below is reached through the catch
        // alone.
        FAIL() << "door_print returned without a carrier";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.code, 2);
    }
    EXPECT_EQ(sent(), "");
}

struct ColourCase {
    const char* name;
    Colour colour;
    Background background;
    Bold bold;
    Blink blink;
    // The leading 0 clears any bold or blink left on the caller's side, so what follows has to
    // state the whole colour again.
    const char* sequence;
    // The text colour, plus 8 for bold, the background as a multiple of 16, and 128 for blink:
    // green bold blinking on blue is 2 + 8 + 16 + 128 = 154. A background outside the table goes
    // to the caller as 40 but is kept here as it is, so brown with 24 gives 6 | 24 = 30.
    TextAttr attr;
    friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
};

class DoorColorTest : public ConsoleTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(DoorColorTest, SendsTheWholeStateAndSetsTheLocalAttribute) {
    const ColourCase& c = GetParam();
    door_color(c.colour, c.background, c.bold, c.blink);
    EXPECT_EQ(sent(), c.sequence);
    EXPECT_EQ(row(0), "") << "door_color shows nothing locally";
    // The attribute shows on the next character written, hence the X.
    win_printf("X");
    EXPECT_EQ(attr_at(0, 0), c.attr);
}

INSTANTIATE_TEST_SUITE_P(Colours, DoorColorTest, ::testing::Values(
    ColourCase{"WhiteBold", Colour::white, Background::black, Bold::on, Blink::off, "\x1b[0;1;37;40m", 15},
    ColourCase{"BlackOnBlack", Colour::black, Background::black, Bold::off, Blink::off, "\x1b[0;30;40m", 0},
    // the local side takes 9 unchanged
    ColourCase{"NineKeptLocally", Colour{9}, Background::black, Bold::off, Blink::off, "\x1b[0;37;40m", 9},
    ColourCase{"GreenBoldBlinkOnBlue", Colour::green, Background::blue, Bold::on, Blink::on, "\x1b[0;1;5;32;44m",
               10 | 16 | 128},
    ColourCase{"UnknownBackground", Colour::brown, Background{24}, Bold::off, Blink::off, "\x1b[0;33;40m", 6 | 24}),
    kCaseName);

// Each PC colour goes out as its ANSI code, as text and as background.
TEST_F(OutputTest, EveryColourHasItsAnsiCodes) {
    // The two orders swap red and blue: PC 1 is ANSI 4 and PC 4 is ANSI 1. For pc = 1 the
    // background is 6 * 16, so the sequence is 0;34;43. Pairing pc with 7 - pc covers the eight
    // backgrounds in the same rounds and never puts a colour on itself.
    constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int pc = 0; pc < 8; ++pc) {
        line().sent.clear();
        door_color(Colour{static_cast<std::uint8_t>(pc)}, Background{static_cast<std::uint8_t>((7 - pc) * 16)},
                   Bold::off, Blink::off);
        EXPECT_EQ(sent(), "\x1b[0;" + std::to_string(30 + kAnsiOfPc[pc]) + ";" +
                              std::to_string(40 + kAnsiOfPc[7 - pc]) + "m") << "PC colour " << pc;
    }
}

TEST_F(OutputTest, ColourWithoutAnsiSendsNothingAndSetsWhite) {
    caller_info.ansi_off = 1;
    door_color(Colour::green, Background::black, Bold::on, Blink::off);
    win_printf("X");
    EXPECT_EQ(sent(), "");
    // The local side drops the requested colour as well: 7, where bold green would give 10.
    EXPECT_EQ(attr_at(0, 0), 7);
}

TEST_F(OutputTest, GotoSendsTheSequenceAndLeavesNoTraceLocally) {
    door_print("first\nsecond", nullptr, main_window);
    line().sent.clear();
    door_goto(4, 67);
    EXPECT_EQ(sent(), "\x1b[4;67H");
    EXPECT_EQ(row(0), "first");
    EXPECT_EQ(row(1), "second");
    EXPECT_EQ(win_handle(), main_window);
    const WinHandle scratch = status_window + 1;  // handles count up in opening order
    // A window left open by door_goto would hold this handle, and activating it would succeed with
    // 0.
    EXPECT_NE(win_activate(scratch), 0) << "the scratch window is closed again";
    // door_goto counts from 1, like the sequence it sends, and the local cursor from 0: 4;67
    // becomes row 3, column 66.
    EXPECT_EQ(cursor().row, 3);
    EXPECT_EQ(cursor().col, 66);
}

TEST_F(OutputTest, GotoBeyondTheWindowReachesTheCallerAndLeavesTheCursor) {
    win_goto(2, 5);
    // Row 30 has no place in the main window, which ends above the status window at row 23. The
    // move is refused whole and not clipped, so the column stays at 5 too.
    door_goto(30, 10);
    EXPECT_EQ(sent(), "\x1b[30;10H");
    EXPECT_EQ(cursor().row, 2);
    EXPECT_EQ(cursor().col, 5);
}

// A key that comes during door_print("abc", "xy", ...), and what it does.
struct AbortCase {
    const char* name;
    std::string line_bytes;
    KeyCode local_key;
    // The terminating zero counts as an entry of the list, so 0x3B00, whose low byte is 0, stops
    // the output although "xy" does not name it. With nullptr there is no list to match, and the
    // same key stops nothing.
    const char* abort_keys;
    // The key that stopped the output: a line byte as itself, a local key as its full code. A 0
    // does not prove that the text went out whole, since a zero byte from the line and a hot key
    // that acted both stop it and give 0.
    std::uint16_t result;
    const char* sent;
    // A stop purges the line once; a key that is merely dropped leaves it alone.
    int purges;
    friend void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.name; }
};

class AbortKeyTest : public ConsoleTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AbortKeyTest, StopsOnlyAtAListedByteOrAZeroLowByte) {
    const AbortCase& c = GetParam();
    line().type(c.line_bytes);
    if (c.local_key)
        keys().press(c.local_key);
    EXPECT_EQ(door_print("abc", c.abort_keys, main_window), c.result);
    // The keys are read before the first character, so a key already waiting stops the text with
    // nothing sent. door_show_file looks later and has sent one byte by then.
    EXPECT_EQ(sent(), c.sent);
    EXPECT_EQ(line().purges, c.purges);
    EXPECT_EQ(win_handle(), main_window);
}

INSTANTIATE_TEST_SUITE_P(Keys, AbortKeyTest, ::testing::Values(
    AbortCase{"LineByteListed", "y", 0, "xy", 'y', "", 1},
    AbortCase{"LineByteNotListedIsDropped", "q", 0, "xy", 0, "abc", 0},
    AbortCase{"LineZeroByteMatchesTheTerminator", std::string(1, '\0'), 0, "xy", 0, "", 1},
    AbortCase{"LocalKeyListed", "", 0x2D78, "xy", 0x2D78, "", 1},
    AbortCase{"LocalKeyWithZeroCharacter", "", 0x3B00, "xy", 0x3B00, "", 1},
    AbortCase{"HotKeyActedOnGivesZero", "", 0x5200, "xy", 0, "", 1},
    AbortCase{"LocalKeyNotListedIsLost", "", 0x1E61, "xy", 0, "abc", 0},
    AbortCase{"NoListLeavesTheLineAlone", "x", 0x3B00, nullptr, 0, "abc", 0}),
    kCaseName);

TEST_F(OutputTest, BytesTypedDuringOutputWithoutAbortKeysStayQueued) {
    line().type("x");
    door_print("abc", nullptr, main_window);
    // Without a list the line is not read, and the byte is kept for the next prompt. With a list
    // it would be read and lost, as in LineByteNotListedIsDropped.
    EXPECT_TRUE(line().data_ready());
}

TEST_F(OutputTest, HotKeyDuringOutputActsAndOutputGoesOn) {
    caller_info.minutes_left = 10;
    // Without a list a hot key acts and the text goes on. The same kind of key stops the text when
    // a list is given, as HotKeyActedOnGivesZero shows.
    keys().press(0x4800);  // Up arrow
    door_print("abc", nullptr, main_window);
    EXPECT_EQ(caller_info.minutes_left, 11);
    EXPECT_EQ(row(24), "Graphics: On  SecLvl = 0  TimeLeft = 11");
    EXPECT_EQ(row(0), "abc");
    EXPECT_EQ(sent(), "abc");
}

}  // namespace
