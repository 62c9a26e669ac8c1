// The status bar's views, the end on a lost carrier, and the chat.

#include <cstring>

#include "console/caller_line.hpp"
#include "console/chat.hpp"
#include "console/door_output.hpp"
#include "console/status_bar.hpp"
#include "common/program_end.hpp"
#include "line/port.hpp"
#include "tests/console/console_test.hpp"

namespace {

constexpr KeyCode kAltC = 0x2E00;

class StatusBarTest : public ConsoleTest {
protected:
    // The base SetUp runs first, so the values below are the last ones written before a view is
    // drawn. The minutes are negative to show that the bar does not stop at zero.
    void SetUp() override {
        ConsoleTest::SetUp();
        std::strcpy(caller_info.name, "Ann Lee");
        std::strcpy(caller_info.location, "Oslo, Norway");
        caller_info.baud_rate = 57600;
        caller_info.security_level = 20;
        caller_info.minutes_left = -5;
    }
};

class CallerViewTest : public StatusBarTest, public ::testing::WithParamInterface<int> {};

TEST_P(CallerViewTest, EveryOtherKindShowsTheCallersParticulars) {
    // The parameter is a plain int cast to the enum, which lets the table pass a number such as -1
    // and still expect the caller's view.
    status_bar_show(StatusView{GetParam()});
    EXPECT_EQ(row(23), "'Ann Lee' from 'Oslo, Norway' on at 57600bps - COM1");
    EXPECT_EQ(row(24), "Graphics: On  SecLvl = 20  TimeLeft = -5");
    EXPECT_EQ(attr_at(24, 79), 0x4F);
    EXPECT_EQ(win_handle(), main_window);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CallerViewTest, ::testing::Values(0, 1, 4, -1));

TEST_F(StatusBarTest, ShowsThePortPlusOneAndGraphicsOff) {
    port_index = 1;
    caller_info.ansi_off = 1;
    status_bar_show(StatusView::caller);
    EXPECT_NE(row(23).find(" - COM2"), std::string::npos);
    EXPECT_EQ(row(24).rfind("Graphics: Off", 0), 0u);
}

// Names and places are cut to 25; a first line that would still not fit in
// the bar is cut at its edge, so that the second line keeps its row.
TEST_F(StatusBarTest, LongNamesAreCutAndTheLineKeepsToItsRow) {
    std::strcpy(caller_info.name, "Bartholomew Fitzgerald-Smythe");
    std::strcpy(caller_info.location, "Llanfairpwllgwyngyll Gwynedd");
    status_bar_show(StatusView::caller);
    // Both texts fill their 25 characters, which makes 27 + 6 + 27 up to the last quote; 15 for
    // the speed and 3 for the dash leave room for two letters of the port, 80 in all.
    EXPECT_EQ(row(23), "'Bartholomew Fitzgerald-Sm' from 'Llanfairpwllgwyngyll Gwyn' on at 57600bps - CO");
    EXPECT_EQ(row(24), "Graphics: On  SecLvl = 20  TimeLeft = -5");
}

TEST_F(StatusBarTest, KeyHelpIsCentred) {
    const std::string top = "<INS>=User Stats - <DEL>=Program Info - <HOME>=Help Screen - <ALT-C>=Chat Mode";
    const std::string bottom = "<UPARROW>=TimeLeft+1 - <DOWNARROW>=TimeLeft-1";
    status_bar_show(StatusView::key_help);
    // Half the length, rounded down, is taken from column 40: the 78 characters of the top line
    // start in column 1, the 45 of the bottom line in column 18.
    EXPECT_EQ(row(23), std::string(40 - top.size() / 2, ' ') + top);
    EXPECT_EQ(row(24), std::string(40 - bottom.size() / 2, ' ') + bottom);
}

TEST_F(StatusBarTest, ProgramInformationFillsTheFirstRowAndNoticesOnTheSecond) {
    status_bar_show(StatusView::program);
    const std::string first = row(23);
    EXPECT_EQ(first.rfind("Brakmor", 0), 0u);
    EXPECT_NE(first.find("1.0"), std::string::npos);
    EXPECT_NE(first.find("the Zentholm Software Development Group"), std::string::npos);
    EXPECT_NE(row(24).find("rights"), std::string::npos);
    EXPECT_EQ(cursor().row, 0) << "the active window is given back";
}

TEST_F(StatusBarTest, CarrierLostClosesEveryWindowAndEndsWithTwo) {
    try {
        carrier_lost();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.code, 2);
        EXPECT_EQ(end.message, "\n\n\bUser dropped carrier!\n");
    }
    EXPECT_EQ(win_handle(), 0);
    EXPECT_EQ(row(23), "");
}

// Both clears of a chat send the cursor home with them.
const std::string kClearHome = "\x1b[2J\x1b[H";

// A chat driven by scripted keys; Alt-C at the end leaves it.
class ChatTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The counter is static and keeps its value between tests, so each test has to start it at
        // zero again.
        repaints = 0;
        chat_set_repaint([] { ++repaints; });
        caller_info.minutes_left = 10;
    }

    // Runs a chat until Alt-C at the given time; returns what the caller got
    // between the greeting and the farewell.
    std::string chat_until(double alt_c_seconds) {
        keys().press_at(test::at_s(alt_c_seconds), kAltC);
        chat_mode();
        const std::string all = sent();
        const std::string begin = "\r\n\r\nChat mode initiated...\r\n\r\n" + kGreenBold;
        const std::string end = kMagentaBold + "\r\n\r\nChat mode ended...\r\n\r\n" + kClearHome;
        EXPECT_EQ(all.rfind(kClearHome + kMagentaBold + begin, 0), 0u);
        // Without this check, a stream too short to hold both could pass the two text checks with
        // greeting and farewell sharing bytes.
        EXPECT_GE(all.size(), kClearHome.size() + kMagentaBold.size() + begin.size() + end.size());
        EXPECT_EQ(all.substr(all.size() - end.size()), end);
        const std::size_t from = kClearHome.size() + kMagentaBold.size() + begin.size();
        return all.substr(from, all.size() - from - end.size());
    }
    // A row of the local screen as the sysop saw it before the Alt-C.
    std::string seen(int r) { return keys().seen_row(r); }
    // Local keys pressed before the chat has greeted are taken by its output
    // and lost, so the sysop starts typing a moment later.
    void sysop_presses(KeyCode key) { keys().press_at(test::at_s(0.5), key); }
    // The keys all get the same time, so the order of the calls is the order of typing. The cast
    // to unsigned char keeps a negative char from spreading ones over the high byte; 'h' becomes
    // 0x1E68.
    void sysop_types(const std::string& text) {
        for (char c : text)
            sysop_presses(static_cast<KeyCode>(0x1E00 | static_cast<unsigned char>(c)));
    }

    static inline int repaints = 0;
};

TEST_F(ChatTest, AltCEndsClearsAndRepaintsTheWelcomeScreen) {
    EXPECT_EQ(chat_until(1), "");
    EXPECT_EQ(repaints, 1);
    // Two line ends come before the greeting and two after it, so it stands in row 2 and the
    // typing starts in row 4, where the later tests look for it.
    EXPECT_EQ(seen(2), "Chat mode initiated...");
    EXPECT_EQ(row(2), "") << "the end of the chat clears the main window";
    EXPECT_EQ(row(24), "Graphics: On  SecLvl = 0  TimeLeft = 10");
}

TEST_F(ChatTest, SysopsEnterSendsLineFeedAndTwoCarriageReturns) {
    sysop_types("h");
    sysop_presses(0x1C0D);
    sysop_types("i");
    EXPECT_EQ(chat_until(1), "h\n\r\ri");
    EXPECT_EQ(seen(4), "h");
    EXPECT_EQ(seen(5), "i");
}

TEST_F(ChatTest, CallersCarriageReturnAndLineFeed) {
    line().type("a\rb\nc");
    // The caller's carriage return is answered with \n\r and moves one row down; the line feed is
    // answered with \r\n and moves the sysop's screen two rows, from b in row 5 to c in row 7.
    EXPECT_EQ(chat_until(1), kCyanBold + "a\n\rb\r\nc");
    EXPECT_EQ(seen(4), "a");
    EXPECT_EQ(seen(5), "b");
    EXPECT_EQ(seen(6), "");
    EXPECT_EQ(seen(7), "c");
}

// A bell typed by the caller is echoed to the caller and rings nothing on
// the sysop's side; the sysop's own Ctrl-G still rings there.
struct BellCase {
    const char* name;
    const char* caller_types;
    KeyCode sysop_presses;  // 0: none
    std::string caller_gets;
    int sysop_bells;
    const char* sysop_sees;
};

// The text is split before the b because b is a hexadecimal digit and would be read as part of the
// escape \x07.
const BellCase kBellCases[] = {
    {"callers_bell", "a\x07\x07" "b", 0, kCyanBold + "a\x07\x07" "b", 0, "ab"},
    {"sysops_ctrl_g", "", 0x2207, "\x07", 1, ""},
};

void PrintTo(const BellCase& c, std::ostream* out) {
    *out << c.name;
}

class ChatBellTest : public ChatTest, public ::testing::WithParamInterface<BellCase> {};

TEST_P(ChatBellTest, RingsOnlyTheSideThatAskedForIt) {
    const BellCase& c = GetParam();
    line().type(c.caller_types);
    if (c.sysop_presses)
        sysop_presses(c.sysop_presses);
    EXPECT_EQ(chat_until(1), c.caller_gets);
    EXPECT_EQ(keys().beeps, c.sysop_bells);
    EXPECT_EQ(seen(4), c.sysop_sees);
}

INSTANTIATE_TEST_SUITE_P(Bells, ChatBellTest, ::testing::ValuesIn(kBellCases), kCaseName);

TEST_F(ChatTest, EachSideTypesInItsOwnColour) {
    line().type("a");
    sysop_types("b");
    EXPECT_EQ(chat_until(1), kCyanBold + "a" + kGreenBold + "b");
    EXPECT_EQ(keys().seen[4][0].attr, 11);
    EXPECT_EQ(keys().seen[4][1].attr, 10);
}

TEST_F(ChatTest, BackspaceAtColumnZeroDoesNothing) {
    sysop_presses(0x0E08);
    // At 0.7 s the caller types after the sysop's backspace. The \x7f still finds column 0 and
    // sends nothing, while the \b after ab wipes one letter by stepping back, writing a blank and
    // stepping back again.
    line().type_at(test::at_s(0.7), "\x7f" "ab\b");
    EXPECT_EQ(chat_until(1), kCyanBold + "ab\b \b");
    EXPECT_EQ(seen(4), "a");
}

TEST_F(ChatTest, WordReachingTheLastColumnMovesToTheNextLine) {
    // 70 letters, a blank and 8 letters make 79, which brings the cursor to column 79. The word is
    // then wiped letter by letter and typed again in the next row.
    line().type(std::string(70, 'x') + " abcdefgh");
    const std::string erase = [] { std::string s; for (int i = 0; i < 8; ++i) s += "\b \b"; return s; }();
    EXPECT_EQ(chat_until(1),
              kCyanBold + std::string(70, 'x') + " abcdefgh" + erase + "\r\nabcdefgh");
    EXPECT_EQ(seen(4), std::string(70, 'x'));
    EXPECT_EQ(seen(5), "abcdefgh");
}

TEST_F(ChatTest, WordOfSeventyNineLettersBreaksWithoutMoving) {
    line().type(std::string(79, 'w') + "z");
    EXPECT_EQ(chat_until(1), kCyanBold + std::string(79, 'w') + "\r\nz");
    EXPECT_EQ(seen(4), std::string(79, 'w'));
    EXPECT_EQ(seen(5), "z");
}

TEST_F(ChatTest, ErasedLettersReappearWhenTheirWordWraps) {
    // After the backspace the row shows 74 x, a blank and a; cde brings it to 79 columns and the
    // wrap. The moved word still holds the b that was wiped.
    line().type(std::string(74, 'x') + " ab\bcde");
    const std::string all = chat_until(1);
    EXPECT_EQ(seen(5), "abcde");
    EXPECT_EQ(all.substr(all.size() - 7), "\r\nabcde");
}

TEST_F(ChatTest, UpArrowAddsAMinuteAndTypesNothing) {
    sysop_presses(0x4800);
    EXPECT_EQ(chat_until(1), "");
    EXPECT_EQ(caller_info.minutes_left, 11);
    EXPECT_EQ(seen(24), "Graphics: On  SecLvl = 0  TimeLeft = 11");
}

TEST_F(ChatTest, LocalModeSendsNothingOfTheSysopsTyping) {
    local_mode = 1;
    sysop_types("hi");
    // chat_until still finds the greeting and the farewell in what was sent, so local mode holds
    // back the typing but not those.
    EXPECT_EQ(chat_until(1), "");
    EXPECT_EQ(seen(4), "hi");
}

TEST_F(ChatTest, LostCarrierEndsTheProgramFromInsideTheChat) {
    line().drop_carrier_at(test::at_s(3));
    // This key is a way out: if the loss at 3 s went unnoticed, the chat would end here and FAIL
    // would report it.
    keys().press_at(test::at_s(10), kAltC);
    try {
        chat_mode();
        FAIL() << "the chat went on without a carrier";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.code, 2);
    }
    EXPECT_EQ(win_handle(), 0);
    EXPECT_EQ(repaints, 0);
}

TEST_F(ChatTest, AltCDuringOutputChatsThenTheTextGoesOn) {
    // The first key is waiting when door_print starts and opens the chat; the second, a second
    // later, ends it, and only then is the text written.
    keys().press(kAltC);
    keys().press_at(test::at_s(1), kAltC);
    door_print("abc", nullptr, main_window);
    EXPECT_EQ(repaints, 1);
    const std::string all = sent();
    EXPECT_EQ(all.substr(all.size() - 3), "abc");
    EXPECT_EQ(all.find("Chat mode initiated"), kClearHome.size() + kMagentaBold.size() + 4);
    EXPECT_EQ(row(0), "abc");
}

TEST_F(ChatTest, AfterAChatDuringOutputTheTextGoesOnInItsOwnWindow) {
    keys().press(kAltC);
    keys().press_at(test::at_s(1), kAltC);
    door_print("abc", nullptr, status_window);
    // The chat has used and cleared the main window, so the text's own window and cursor must be
    // taken up again: abc continues the status line and row 0 stays empty.
    EXPECT_EQ(row(24), "Graphics: On  SecLvl = 0  TimeLeft = 10abc");
    EXPECT_EQ(row(0), "");
}

}  // namespace
