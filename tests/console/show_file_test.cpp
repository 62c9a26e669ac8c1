// The screen-file display: what the caller receives, what the local
// renderer makes of the three sequences, and the stop and pause keys.

#include <signal.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "console/caller_line.hpp"
#include "console/show_file.hpp"
#include "console/wait.hpp"
#include "common/program_end.hpp"
#include "line/line_driver.hpp"
#include "line/port.hpp"
#include "tests/console/console_test.hpp"

namespace {

class ShowFileTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "brakmor_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name();
        // Names from parameterised suites contain slashes, as in Keys/StopKeyTest. Left in, they
        // would name a directory that does not exist, and the file could not be created. The
        // process id keeps test programs running side by side apart.
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = std::filesystem::temp_directory_path() / (name + ".ans");
    }
    // Removing a path that does not exist is no error, which the test for the missing file relies
    // on.
    void TearDown() override { std::filesystem::remove(path_); }

    std::uint16_t show(const std::string& bytes) {
        // The stream is a temporary: it is flushed and closed at the semicolon, so the bytes are
        // in the file before the display opens it.
        std::ofstream(path_, std::ios::binary) << bytes;
        return door_show_file(path_.c_str(), main_window);
    }

    std::filesystem::path path_;
};

TEST_F(ShowFileTest, MissingFileGivesOneAndTouchesNothing) {
    // The status window is passed on purpose: a switch made before the file turns out to be
    // missing would show in win_handle().
    EXPECT_EQ(door_show_file("/nonexistent/brakmor.ans", status_window), 1);
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(win_handle(), main_window);
}

// A named pipe with no writer would hold the display up forever.
TEST_F(ShowFileTest, NamedPipeGivesOneAtOnce) {
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    EXPECT_EQ(door_show_file(path_.c_str(), status_window), 1);
    EXPECT_EQ(sent(), "");
}

TEST_F(ShowFileTest, EmptyFileGivesZeroAndLeavesTheActiveWindow) {
    std::ofstream(path_, std::ios::binary).flush();
    EXPECT_EQ(door_show_file(path_.c_str(), status_window), 0);
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(row(0), "");
    EXPECT_EQ(win_handle(), main_window);
}

TEST_F(ShowFileTest, LineFeedReachesTheCallerAsCrLf) {
    // A CR already in the file is not doubled: both forms reach the caller as one CR LF, not as CR
    // CR LF.
    for (const char* file : {"A\nB", "A\r\nB"}) {
        // Gives each round a fresh line and an empty screen. The base version is enough, because
        // path_ stays valid and show() overwrites the file.
        ConsoleTest::SetUp();
        EXPECT_EQ(show(file), 0);
        EXPECT_EQ(sent(), "A\r\nB") << file;
        EXPECT_EQ(row(0), "A");
        EXPECT_EQ(row(1), "B");
    }
}

TEST_F(ShowFileTest, ClearSequencesClearTheLocalWindowInItsBaseAttribute) {
    // Locally the three forms do the same: they clear the whole window and send the cursor home.
    // The Z, due at the start of row 1, therefore stands in row 0.
    for (const char* clear : {"\x1b[2J", "\x1b[J", "\x1b[0J"}) {
        ConsoleTest::SetUp();
        show(std::string("junk\x1b[1;31mmore\n") + clear + "Z");
        // The message starts one character in, which leaves the escape character out of the
        // printed text.
        EXPECT_EQ(sent(), std::string("junk\x1b[1;31mmore\r\n") + clear + "Z") << clear + 1;
        EXPECT_EQ(row(0), "Z");
        EXPECT_EQ(row(1), "");
        // The colour in force before the clear is bold red, 12. The emptied cells have to take the
        // 7 of the window instead.
        EXPECT_EQ(attr_at(1, 0), 7);
    }
}

TEST_F(ShowFileTest, CursorForwardMovesTheLocalCursorByItsCount) {
    show("0123456789\x1b[60CX\n\x1b[CY");
    // The ten digits leave the cursor at column 10, and the count of 60 brings it to 70.
    EXPECT_EQ(screen::cell_at(0, 70).glyph, 'X');
    EXPECT_EQ(row(1), "Y") << "ESC[C without a count moves nothing locally";
    EXPECT_EQ(sent(), "0123456789\x1b[60CX\r\n\x1b[CY");
}

TEST_F(ShowFileTest, CursorForwardPastTheEdgeIsRefused) {
    show("ab\x1b[90CX");
    // From column 2 a move by 90 would pass the edge. It is dropped whole and not cut to the last
    // column, so the X follows the b directly.
    EXPECT_EQ(row(0), "abX");
}

TEST_F(ShowFileTest, WithoutAnsiSequencesAreWithheldAndMovesBecomeSpaces) {
    caller_info.ansi_off = 1;
    show("a\x1b[5Cb\x1b[1;31mc\x1b[K");
    // The move by 5 goes out as five spaces, which keeps the b in its column on both screens. The
    // colour and the ESC[K are left out.
    EXPECT_EQ(sent(), "a     bc");
    EXPECT_EQ(row(0), "a     bc");
    // The colour still acts on the local screen: the c at column 7 is bold red, 8 + 4 = 12.
    // door_color differs here and falls back to 7.
    EXPECT_EQ(attr_at(0, 7), 12);
}

TEST_F(ShowFileTest, LocalModeSendsNothingAndRendersLocally) {
    local_mode = 1;
    show("a\nb\x1b[32mc");
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(row(1), "bc");
    EXPECT_EQ(attr_at(1, 1), 2);
}

TEST_F(ShowFileTest, CtrlZEndsTheFile) {
    // The literal is split because c and d are hex digits and would otherwise run on into the
    // escape.
    show("ab\x1a" "cd");
    EXPECT_EQ(sent(), "ab");
    EXPECT_EQ(row(0), "ab");
}

TEST_F(ShowFileTest, OtherFinalLettersKeepCollecting) {
    // K does not close a sequence for the local renderer, so K, b and c are collected until the m
    // does. The d is the next character shown, while the caller gets each byte unchanged.
    show("a\x1b[Kbcm" "d");
    EXPECT_EQ(row(0), "ad");
    EXPECT_EQ(sent(), "a\x1b[Kbcmd");
}

// Bytes past the 20-byte buffer are dropped; the final letter still counts.
TEST_F(ShowFileTest, SequenceLongerThanItsBufferLosesItsExcessParameters) {
    show("\x1b[1;1;1;1;1;1;1;1;32mX");
    // The 1s that fit switch bold on, but bold shows on the next colour set. With the 32 lost none
    // follows, and the attribute stays 7 instead of 10.
    EXPECT_EQ(attr_at(0, 0), 7) << "the 32 lay past the buffer";
    EXPECT_EQ(sent(), "\x1b[1;1;1;1;1;1;1;1;32mX");
}

TEST_F(ShowFileTest, SequenceLongerThanItsBufferIsCutAndTheNextOneWorks) {
    const std::string endless = "\x1b[" + std::string(40, '9') + "m";
    // The m has to be noticed although the buffer is long full. Were it missed, collecting would
    // run on into the second sequence and the Z would lose its bold green, 2 + 8 = 10.
    show(endless + "\x1b[0;1;32mZ");
    EXPECT_EQ(sent(), endless + "\x1b[0;1;32mZ");
    EXPECT_EQ(row(0), "Z");
    EXPECT_EQ(attr_at(0, 0), 10);
}

struct ColourCase {
    const char* name;
    const char* file;
    TextAttr attr;
    friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
};

class ShowColourTest : public ShowFileTest, public ::testing::WithParamInterface<ColourCase> {};

// Bold adds 8 to a colour set after it, not to one already there. In BoldKept the 32 gives 2 + 8 =
// 10, and the 33 of the next sequence gives 6 + 8 = 14. In BoldTooLate the 31 has already set 4
// when the 1 comes, so it stays 4.
TEST_P(ShowColourTest, ParametersActFromLeftToRight) {
    show(GetParam().file);
    EXPECT_EQ(screen::cell_at(0, 0).glyph, 'X');
    EXPECT_EQ(attr_at(0, 0), GetParam().attr);
}

INSTANTIATE_TEST_SUITE_P(Sequences, ShowColourTest, ::testing::Values(
    ColourCase{"BoldGreen", "\x1b[0;1;32;40mX", 10},
    ColourCase{"BoldKept", "\x1b[0;1;32;40m\x1b[33mX", 14},  // bold is kept between sequences
    ColourCase{"BoldTooLate", "\x1b[0m\x1b[31;1mX", 4},          // bold after the colour is too late
    ColourCase{"BoldBlack", "\x1b[1;30mX", 0},                 // bold black is black
    ColourCase{"BlinkOnBlue", "\x1b[5;44;37mX", 7 | 16 | 128},
    ColourCase{"ZeroResets", "\x1b[1;33;44m\x1b[0mX", 7},       // 0 is light grey on black again
    ColourCase{"NoParameters", "\x1b[mX", 7}),
    kCaseName);

// Each ANSI colour lands on its PC attribute bits, as text and as background.
TEST_F(ShowFileTest, EveryAnsiColourHasItsPcAttribute) {
    // Red and blue change places between the two orders, and the table undoes itself when applied
    // twice. For i = 1 the sequence is 31;46: text 4, background 3 << 4 = 48, together 52. All
    // eight stand in one file, so each sequence must also replace the colours of the one before.
    constexpr TextAttr kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::string file;
    for (int i = 0; i < 8; ++i)
        file += "\x1b[" + std::to_string(30 + i) + ";" + std::to_string(47 - i) + "mX";
    show(file);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(attr_at(0, i), kPcOfAnsi[i] | kPcOfAnsi[7 - i] << 4) << "ANSI colour " << i;
}

// A stop key waiting at the start: the display ends after the first byte.
struct StopCase {
    const char* name;
    const char* line_bytes;
    KeyCode local_key;
    bool stops;
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class StopKeyTest : public ShowFileTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopKeyTest, StopsAfterTheCurrentByte) {
    const StopCase& c = GetParam();
    line().type(c.line_bytes);
    if (c.local_key)
        keys().press(c.local_key);
    // A display that was stopped gives 0 like one that ran to its end. The caller of
    // door_show_file cannot tell the two apart.
    EXPECT_EQ(show("abc"), 0);
    EXPECT_EQ(sent(), c.stops ? "a" : "abc");
    EXPECT_EQ(row(0), c.stops ? "a" : "abc");
    EXPECT_EQ(win_handle(), main_window);
}

INSTANTIATE_TEST_SUITE_P(Keys, StopKeyTest, ::testing::Values(
    StopCase{"LineS", "S", 0, true}, StopCase{"LineSmallS", "s", 0, true},
    StopCase{"LocalS", "", 0x1F53, true}, StopCase{"LocalSmallS", "", 0x1F73, true},
    StopCase{"OtherLineByte", "x", 0, false}, StopCase{"OtherLocalKey", "", 0x1E61, false}),
    kCaseName);

TEST_F(ShowFileTest, HotKeysDoNotActDuringAFile) {
    caller_info.minutes_left = 10;
    // During door_print this key adds a minute and redraws the status rows. Here it must do
    // neither, so the 10 and the empty row 23 stay.
    keys().press(0x4800);
    show("abc");
    EXPECT_EQ(caller_info.minutes_left, 10);
    EXPECT_EQ(row(23), "");
}

TEST_F(ShowFileTest, PauseLastsUntilTheCallersNextByte) {
    for (const bool from_sysop : {false, true}) {
        ConsoleTest::SetUp();
        if (from_sysop)
            keys().press(0x1950);
        else
            line().type("p");
        // This byte ends the pause in both rounds: one that the sysop starts with a local P also
        // waits for the caller's line.
        line().type_at(test::at_s(30), "k");
        show("abc");
        // The clock stands at exactly 30 seconds, so the pause took all the time there was and the
        // rest of the file added none.
        EXPECT_EQ(clock_ms(), test::at_s(30)) << from_sysop;
        EXPECT_EQ(sent(), "abc");
        EXPECT_FALSE(line().input_left()) << "the byte that ends the pause is dropped";
    }
}

TEST_F(ShowFileTest, PauseInLocalModeWaitsForALocalKey) {
    local_mode = 1;
    keys().press(0x1970);
    keys().press_at(test::at_s(12), 0x1F53);  // ends the pause, and is no stop
    show("abc");
    // In local mode a local key takes the part of the caller's byte. It is used up by ending the
    // pause, so the S does not stop the file as well and the text is shown whole.
    EXPECT_EQ(clock_ms(), test::at_s(12));
    EXPECT_EQ(row(0), "abc");
}

struct PauseSignal {
    const char* name;
    int signal;
    int code;  // the exit code it ends with; -1: the sysop's interrupt
    friend void PrintTo(const PauseSignal& c, std::ostream* os) { *os << c.name; }
};

class LocalPauseSignalTest : public ShowFileTest, public ::testing::WithParamInterface<PauseSignal> {};

// The signal comes while the pause waits for a key that would come much later.
TEST_P(LocalPauseSignalTest, EndsThePauseAtOnce) {
    // Without these handlers the raise() below would take its default action and end the whole
    // test program.
    line::line_signals_install();
    local_mode = 1;
    keys().press(0x1970);
    keys().press_at(test::at_s(600), 0x1F53);
    fakes->clock.set_ms(test::at_s(0));
    // The handler runs inside raise(), before the display begins. What it leaves behind has to end
    // the pause, which would otherwise last until the key at 600 seconds.
    ASSERT_EQ(raise(GetParam().signal), 0);
    try {
        show("abc");
        ADD_FAILURE() << "the display went on";
    } catch (const ProgramEnd& end) {
        // Both catches compare the code, so an exception of the wrong kind fails too: an interrupt
        // that arrived as ProgramEnd would set its code against -1.
        EXPECT_EQ(end.code, GetParam().code);
    } catch (const SysopInterrupt&) {
        EXPECT_EQ(GetParam().code, -1);
    }
    EXPECT_LT(clock_ms(), test::at_s(2)) << "the pause waited for the key";
}

INSTANTIATE_TEST_SUITE_P(Signals, LocalPauseSignalTest, ::testing::Values(
    PauseSignal{"BoardsTimeOut", SIGTERM, 2},
    PauseSignal{"HangUp", SIGHUP, 2},
    PauseSignal{"SysopsInterrupt", SIGINT, -1}),
    kCaseName);

TEST_F(ShowFileTest, CarrierLostDuringAPauseEndsThePauseAndTheDisplayGoesOn) {
    line().type("P");
    line().drop_carrier_at(test::at_s(7));
    // Here a lost carrier is no ProgramEnd, as it is in door_print. The a went out before the
    // pause; after it b and c are shown on the local screen alone, and the result is still 0.
    EXPECT_EQ(show("abc"), 0);
    EXPECT_EQ(sent(), "a");
    EXPECT_EQ(row(0), "abc");
}

}  // namespace
