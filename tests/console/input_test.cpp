// Input from both keyboards: line input in its modes, the idle-minute
// countdown and the sysop's hot keys.

#include <string_view>

#include "console/door_input.hpp"
#include "console/chat.hpp"
#include "console/hotkey_hook.hpp"
#include "console/hotkeys.hpp"
#include "console/status_bar.hpp"
#include "common/program_end.hpp"
#include "tests/console/console_test.hpp"

namespace {

// A prompt that is not the first of the run: no minute is due yet.
class InputTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // With the tick at the present second the difference starts at zero. An empty tick would
        // cost a minute at the first prompt, and the counts below would start from 29.
        last_minute_tick = monotonic_seconds();
        caller_info.minutes_left = 30;
    }

    // The result is read up to its terminating zero, so max_length has to stay below the 64 bytes
    // of buffer. The longest prompt here is 20.
    std::string input(std::uint16_t max_length, int mode = 0) {
        char buffer[64];
        EXPECT_EQ(door_input(buffer, max_length, InputMode{mode}, main_window), 0);
        return buffer;
    }
};

TEST_F(InputTest, AtMaxLengthOneTheSecondByteStaysQueued) {
    line().type("ab");
    EXPECT_EQ(input(1), "a");
    EXPECT_EQ(sent(), "a");
    EXPECT_EQ(row(0), "a");
    // Reaching the maximum ends the input without an Enter, so the b is still waiting and answers
    // the next prompt.
    EXPECT_TRUE(line().data_ready());
    EXPECT_EQ(input(1), "b");
}

TEST_F(InputTest, EnterAloneGivesAnEmptyTextAndEchoesNothing) {
    line().type("\r");
    EXPECT_EQ(input(1), "");
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(row(0), "");
}

TEST_F(InputTest, BackspaceOnTheEmptyTextIsIgnored) {
    // The hex escape stops at x, which is no hex digit, so the line gets three bytes: 0x08, 0x7F
    // and x. Both erase codes are dropped without an echo.
    line().type("\b\x7fx");
    EXPECT_EQ(input(1), "x");
    EXPECT_EQ(sent(), "x");
}

TEST_F(InputTest, BackspaceErasesOnBothSides) {
    // After the erase the text holds two characters of three, so it takes the Enter to end it. The
    // caller is sent a bare backspace, and the c then overwrites the b.
    line().type("ab\bc\r");
    EXPECT_EQ(input(3), "ac");
    EXPECT_EQ(sent(), "ab\bc");
    EXPECT_EQ(row(0), "ac");
    EXPECT_EQ(cursor().col, 2);
}

TEST_F(InputTest, EchoStartsAtTheCursorOfTheWindow) {
    win_goto(5, 10);
    line().type("hi\r");
    input(5);
    EXPECT_EQ(row(5), std::string(10, ' ') + "hi");
}

struct ModeCase {
    const char* name;
    int mode;
    std::uint16_t max_length;
    const char* typed;
    const char* stored;
    const char* echo;
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class InputModeTest : public InputTest, public ::testing::WithParamInterface<ModeCase> {};

// Cases without an Enter are exactly max_length long and end by their length; the others end at
// the Enter, which is not echoed. The mode changes the stored text alone, except in Hidden, where
// the text is kept and the echo is one # per character.
TEST_P(InputModeTest, StoresByModeAndEchoesAsTyped) {
    const ModeCase& c = GetParam();
    line().type(c.typed);
    EXPECT_EQ(input(c.max_length, c.mode), c.stored);
    EXPECT_EQ(sent(), c.echo);
    EXPECT_EQ(row(0), c.echo);
}

INSTANTIATE_TEST_SUITE_P(Modes, InputModeTest, ::testing::Values(
    ModeCase{"AsTyped", 0, 5, "aBc\r", "aBc", "aBc"},
    ModeCase{"Upper", 1, 3, "aBc", "ABC", "aBc"},
    ModeCase{"Lower", 2, 3, "AbC", "abc", "AbC"},
    ModeCase{"Proper", 3, 20, "jOHN o'doe-SMITH\r", "John O'doe-Smith", "jOHN o'doe-SMITH"},
    ModeCase{"Hidden", 4, 3, "abc", "abc", "###"}),
    kCaseName);

TEST_F(InputTest, LineBytesThatLookLikeHotKeysAreCharacters) {
    // The explicit length keeps the zero byte, at which a plain literal would end. The same pair
    // as the local key 0x4800 would add a minute, so the 30 below shows that line bytes are not
    // joined into a key.
    line().type(std::string_view("\0H", 2));  // 0 is no key; 0x48 is no Up arrow
    EXPECT_EQ(input(1), "H");
    EXPECT_EQ(caller_info.minutes_left, 30);
}

TEST_F(InputTest, LocalKeyWithoutCharacterIsIgnored) {
    // The low byte of a local key is its character: 0x3B00 has none, while 0x1E61 carries 0x61,
    // the a.
    keys().press(0x3B00);  // F1
    keys().press(0x1E61);  // a
    EXPECT_EQ(input(1), "a");
    EXPECT_EQ(sent(), "a");
}

TEST_F(InputTest, CallerIsPolledBeforeTheSysop) {
    // The b is queued first and still comes second in the text, so the order is that of the
    // polling and not that of arrival.
    keys().press(0x3062);  // b
    line().type("a");
    EXPECT_EQ(input(2), "ab");
}

TEST_F(InputTest, LostCarrierWhileWaitingEndsTheProgram) {
    // Nothing is typed, so the wait itself has to notice the loss at second 5. It leaves by an
    // exception, not through the return value.
    line().drop_carrier_at(test::at_s(5));
    char buffer[2];
    EXPECT_THROW(door_input(buffer, 1, InputMode::as_typed, main_window), ProgramEnd);
}

// The machine's uptime is the monotonic clock's reading at the first prompt.
struct UptimeCase {
    const char* name;
    std::int64_t uptime_ms;
    friend void PrintTo(const UptimeCase& c, std::ostream* os) { *os << c.name; }
};

class FirstPromptTest : public InputTest, public ::testing::WithParamInterface<UptimeCase> {};

// An empty tick is due in itself. Were zero the start value instead, uptimes of 0, 30 and 60
// seconds would stay below the 61 that a charge needs, and no minute would be taken.
TEST_P(FirstPromptTest, ChargesAMinuteAtOnceWhateverTheUptime) {
    fakes->clock.set_ms(GetParam().uptime_ms);
    last_minute_tick.reset();  // as at program start
    // The byte is due at the very time the clock was set to, so no waiting can add a second
    // charge.
    line().type_at(GetParam().uptime_ms, "x");
    input(1);
    EXPECT_EQ(caller_info.minutes_left, 29);
    EXPECT_EQ(last_minute_tick, monotonic_seconds());
    EXPECT_EQ(row(24), "Graphics: On  SecLvl = 0  TimeLeft = 29");
}

INSTANTIATE_TEST_SUITE_P(Uptimes, FirstPromptTest, ::testing::Values(
    UptimeCase{"JustBooted", 0},
    UptimeCase{"HalfAMinute", 30'000},
    UptimeCase{"AMinute", 60'000},
    UptimeCase{"ThirtyDays", 30LL * 24 * 3600 * 1000}),
    kCaseName);

// A minute falls due when the difference reaches 61 seconds, and the tick then moves up to that
// second. The next charge after 183 would come at 244, past the byte at 200, so 30 goes down by
// three to 27.
TEST_F(InputTest, WaitingTwoHundredSecondsChargesAt61And122And183) {
    const std::int32_t start = monotonic_seconds();
    line().type_at(test::at_s(200), "x");
    input(1);
    EXPECT_EQ(caller_info.minutes_left, 27);
    EXPECT_EQ(last_minute_tick, start + 183);
    EXPECT_EQ(monotonic_seconds(), start + 200);
    EXPECT_LE(fakes->waiter.waits, 201) << "one wait a second, no spinning";
}

TEST_F(InputTest, WallClockSetBackAnHourDelaysNoIdleMinute) {
    const std::int32_t start = monotonic_seconds();
    // By the wall clock the difference would fall to about -3570 seconds here, and the next charge
    // would be an hour late. The monotonic clock does not see the step, so the charges match the
    // test above.
    fakes->clock.step_wall_at(test::at_s(30), -3600 * 1000);
    line().type_at(test::at_s(200), "x");
    input(1);
    EXPECT_EQ(caller_info.minutes_left, 27);
    EXPECT_EQ(last_minute_tick, start + 183);
}

TEST_F(InputTest, NegativeDifferenceChargesNothing) {
    // The tick lies ahead, which makes the difference -1000. Taken as unsigned it would be a huge
    // number and cost a minute.
    last_minute_tick = monotonic_seconds() + 1000;
    EXPECT_FALSE(minute_due_charge());
    EXPECT_EQ(caller_info.minutes_left, 30);
}

TEST_F(InputTest, AMinuteChargeReplacesTheKeyHelpWithTheParticulars) {
    keys().press(0x4700);  // Home
    // The charge comes at second 61 and the byte half a second later, so the prompt lasts just
    // long enough to redraw the status rows.
    line().type_at(test::at_s(61.5), "x");
    input(1);
    EXPECT_EQ(row(24), "Graphics: On  SecLvl = 0  TimeLeft = 29");
}

struct HotKeyCase {
    const char* name;
    KeyCode key;
    // Up starts from -1 and Down from 0 to show that neither key stops at zero: the count may go
    // negative and come back.
    std::int32_t minutes_before;
    std::int32_t minutes_after;
    const char* status_row_0_has;
    friend void PrintTo(const HotKeyCase& c, std::ostream* os) { *os << c.name; }
};

class HotKeyTest : public InputTest, public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(HotKeyTest, ActsAndReturnsZero) {
    const HotKeyCase& c = GetParam();
    caller_info.minutes_left = c.minutes_before;
    EXPECT_EQ(door_hotkey(c.key), 0);
    EXPECT_EQ(caller_info.minutes_left, c.minutes_after);
    EXPECT_NE(row(23).find(c.status_row_0_has), std::string::npos) << row(23);
    // The keys draw in the status window. Left active, it would take the next win_printf or
    // win_goto meant for the main window.
    EXPECT_EQ(win_handle(), main_window);
}

INSTANTIATE_TEST_SUITE_P(Keys, HotKeyTest, ::testing::Values(
    HotKeyCase{"Home", 0x4700, 5, 5, "<INS>=User Stats"},
    HotKeyCase{"Up", 0x4800, -1, 0, "'' from ''"},
    HotKeyCase{"Down", 0x5000, 0, -1, "'' from ''"},
    HotKeyCase{"Insert", 0x5200, 5, 5, "'' from ''"},
    HotKeyCase{"Delete", 0x5300, 5, 5, "Brakmor"}),
    kCaseName);

TEST_F(InputTest, OtherKeysAreNoHotKeys) {
    // The whole code has to match. 0x48 is the high byte of Up on its own, and 0x2E63 shares its
    // high byte with Alt-C, 0x2E00, but carries the character c.
    for (KeyCode key : {KeyCode{0x3B00}, KeyCode{0x1E61}, KeyCode{0x48}, KeyCode{0x2E63}})
        EXPECT_EQ(door_hotkey(key), key);
    EXPECT_EQ(row(23), "");
}

TEST_F(InputTest, AltCRunsTheChatInsideThePrompt) {
    // A lambda without a capture can still reach a static. The static outlives the test, so it is
    // set to zero on each run.
    static int repaints;
    repaints = 0;
    chat_set_repaint([] { ++repaints; });
    keys().press(0x2E00);                   // starts the chat
    keys().press_at(test::at_s(1), 0x2E00);  // ends it
    line().type_at(test::at_s(2), "y");
    EXPECT_EQ(input(1), "y");
    EXPECT_EQ(repaints, 1);
}

// Before the start-up installs the hot keys, a local key is read as it is.
TEST_F(InputTest, WithoutTheHotKeysInstalledALocalKeyIsOnlyAKey) {
    // With the hook in place Delete would be acted on and write to row 23. The unchanged code and
    // the empty row together show that nothing stepped in.
    hotkey_hook_install(nullptr);
    keys().press(0x5300);  // Delete
    EXPECT_EQ(door_poll_key(), 0x5300);
    EXPECT_EQ(row(23), "");
}

}  // namespace
