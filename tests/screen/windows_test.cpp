/*
 * Drives the win_ calls against the in-memory screen model and checks the cells, attributes and
 * cursor that result. The Screen fixture resets that model before and after each test, because it
 * is shared by the whole program. Tests open windows, write to them and read the model back.
 * Positions for win_goto count from the window's inside, those for cell_at and screen_cursor from
 * the screen's corner.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "screen/screen_model.hpp"

namespace {

using screen::cell_at;
using screen::row_text;

class Screen : public ::testing::Test {
protected:
    void SetUp() override { screen::screen_reset(); }
    void TearDown() override { screen::screen_reset(); }

    // Paint the screen, row r in letter r, in a full-screen window, to see
    // what the windows above restore.
    static void paint_background() {
        win_open(0, 0, 24, 79, 5, 0, 0x1F);
        for (int row = 0; row < 25; ++row) {
            win_goto(row, 0);
            // An 80th letter would wrap, and on row 24 it would scroll the window at once and lose
            // row 0. So each row stops at 79 letters and column 79 stays blank.
            win_printf("%s", std::string(79, static_cast<char>('a' + row)).c_str());
        }
    }

    static std::vector<std::string> screen_rows() {
        std::vector<std::string> rows;
        for (int row = 0; row < 25; ++row)
            rows.push_back(row_text(row));
        return rows;
    }
};

TEST_F(Screen, HandlesCountFromOneAndCloseRestoresWhatLayBeneath) {
    paint_background();
    const auto before = screen_rows();
    // The background window has handle 1, so this one gets 2. Its frame moves the text one cell in
    // from (2, 3): the first 'o' lands at (3, 4), which the third window does not cover.
    EXPECT_EQ(win_open(2, 3, 6, 20, 0, 0x07, 0x70), 2);
    win_printf("over the top");
    EXPECT_EQ(win_open(4, 10, 10, 40, 5, 0, 0x30), 3);
    win_printf("second");
    EXPECT_EQ(win_handle(), 3);
    EXPECT_EQ(win_close(), 0);
    EXPECT_EQ(win_handle(), 2);
    EXPECT_EQ(cell_at(3, 4).glyph, 'o');
    EXPECT_EQ(win_close(), 0);
    EXPECT_EQ(screen_rows(), before);
    EXPECT_EQ(cell_at(3, 4).attr, 0x1F);
}

TEST_F(Screen, CloseAllGivesTheScreenAsBeforeTheFirstWindow) {
    const auto before = screen_rows();
    paint_background();
    win_open(1, 1, 8, 30, 1, 0x0E, 0x17);
    win_open(5, 5, 20, 60, 3, 0x0E, 0x27);
    win_printf("text");
    win_close_all();
    EXPECT_EQ(win_handle(), 0);
    EXPECT_EQ(screen_rows(), before);
    // row_text gives glyphs only, so the attribute is checked apart: a reset screen has blanks in
    // attribute 7.
    EXPECT_EQ(cell_at(24, 79), (screen::Cell{' ', 7}));
    EXPECT_NE(win_close(), 0);
}

TEST_F(Screen, ActivatingACoveredWindowBringsItOnTopAndClosingUndoesAll) {
    paint_background();
    const auto before = screen_rows();
    // The two windows share rows 4 to 6 and columns 10 to 20. Position (2, 8) in the low one is
    // screen cell (4, 10), the high one's first cell, so that cell tells which is on top.
    const WinHandle low = win_open(2, 2, 6, 20, 5, 0, 0x70);
    win_printf("LLLLLLLLLLLLLLLLLLL");
    const WinHandle high = win_open(4, 10, 8, 30, 5, 0, 0x40);
    win_printf("HHHHH");
    EXPECT_EQ(cell_at(4, 12).glyph, 'H');

    EXPECT_EQ(win_activate(low), 0);
    win_goto(2, 8);
    win_printf("x");
    EXPECT_EQ(cell_at(4, 10).glyph, 'x');
    EXPECT_EQ(win_handle(), low);

    EXPECT_EQ(win_activate(high), 0);
    EXPECT_EQ(cell_at(4, 10).glyph, 'H');
    win_activate(low);
    win_close();
    EXPECT_EQ(win_handle(), high);
    EXPECT_EQ(cell_at(4, 10).glyph, 'H');
    EXPECT_EQ(cell_at(2, 2), (screen::Cell{'c', 0x1F}));
    win_close();
    EXPECT_EQ(screen_rows(), before);
}

TEST_F(Screen, ActivatingAnUnknownHandleChangesNothing) {
    const WinHandle first = win_open(0, 0, 5, 5, 5, 0, 7);
    win_open(10, 10, 15, 15, 5, 0, 7);
    EXPECT_NE(win_activate(99), 0);
    EXPECT_NE(win_activate(0), 0);
    EXPECT_EQ(win_handle(), first + 1);
    win_close();
    EXPECT_NE(win_activate(first + 1), 0);
}

TEST_F(Screen, OpenRefusesBadStylesAndRectangles) {
    struct Case {
        int top, left, bottom, right, style;
    };
    // First come styles just outside 0 to 5, then windows two rows high or two columns wide, too
    // small for styles 0 and 2. The rest have their edges swapped or reach past row 24, column 79
    // or 0.
    constexpr Case bad[] = {
        {0, 0, 5, 5, 6},    {0, 0, 5, 5, -1},  {0, 0, 1, 10, 0},  {0, 0, 10, 1, 2},
        {5, 5, 4, 10, 5},   {5, 5, 10, 4, 5},  {-1, 0, 5, 5, 5},  {0, -1, 5, 5, 5},
        {20, 0, 25, 10, 5}, {0, 70, 5, 80, 1},
    };
    for (const Case& c : bad)
        EXPECT_EQ(win_open(c.top, c.left, c.bottom, c.right, c.style, 7, 7), 0)
            << c.top << ' ' << c.left << ' ' << c.bottom << ' ' << c.right << ' ' << c.style;
    EXPECT_EQ(win_open(24, 79, 24, 79, 5, 7, 7), 1);
    EXPECT_EQ(win_open(22, 77, 24, 79, 0, 7, 7), 2);
}

TEST_F(Screen, FramedWindowWritesInsideItsFrame) {
    // Four rows by seven columns leave two by five inside the frame, from screen cell (3, 4) on.
    // The text fills five cells and wraps, so the cursor ends after 'g' at (4, 6), and inner row 2
    // does not exist.
    EXPECT_EQ(win_open(2, 3, 5, 9, 1, 0x0E, 0x1F), 1);
    EXPECT_EQ(row_text(2).substr(3, 7), "\xC9\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(row_text(3).substr(3, 7), "\xBA     \xBA");
    EXPECT_EQ(row_text(5).substr(3, 7), "\xC8\xCD\xCD\xCD\xCD\xCD\xBC");
    EXPECT_EQ(cell_at(2, 3).attr, 0x0E);
    EXPECT_EQ(cell_at(3, 4).attr, 0x1F);
    win_printf("abcdefg");
    // The literal is split because a hex escape takes in all hex digits after it, and 'a' is one.
    EXPECT_EQ(row_text(3).substr(3, 7), "\xBA" "abcde\xBA");
    EXPECT_EQ(row_text(4).substr(3, 7), "\xBA" "fg   \xBA");
    EXPECT_EQ(screen::screen_cursor().row, 4);
    EXPECT_EQ(screen::screen_cursor().col, 6);
    EXPECT_NE(win_goto(2, 0), 0);
}

// Output in an unframed window of 3 rows by 10 columns at the screen's corner.
struct OutputCase {
    const char* name;
    const char* text;
    const char* rows[3];
    int cursor_row, cursor_col;
};

// Filling the last column moves the cursor on at once. So for BS at column 0, the cursor goes from
// (1, 0) back to (0, 9), X fills that cell, and the cursor is at (1, 0) again. A tab from column 9
// aims at 16, past the 10 columns, so c lands at (1, 0).
constexpr OutputCase kOutput[] = {
    {"wraps at the right edge", "0123456789AB", {"0123456789", "AB", ""}, 1, 2},
    {"CR goes to column 0", "abc\rX", {"Xbc", "", ""}, 0, 1},
    {"LF goes to column 0 of the next row", "ab\ncd", {"ab", "cd", ""}, 1, 2},
    {"BS goes back one", "abc\b\bX", {"aXc", "", ""}, 0, 2},
    {"BS at column 0 goes to the end of the row above", "ab\n\bX", {"ab       X", "", ""}, 1, 0},
    {"BS at the top left stays", "\bX", {"X", "", ""}, 0, 1},
    {"tab goes to the next multiple of 8", "a\tb", {"a       b", "", ""}, 0, 9},
    {"tab past the edge goes to the next row", "abcdefghi\tc", {"abcdefghi", "c", ""}, 1, 1},
    {"ESC alone shows nothing", "a\x1b[2Jb", {"a[2Jb", "", ""}, 0, 5},
    {"BEL shows nothing", "a\ab", {"ab", "", ""}, 0, 2},
    {"bottom row scrolls up", "1\n2\n3\n4", {"2", "3", "4"}, 2, 1},
    {"the bottom right corner scrolls at once", "\n\n0123456789", {"", "0123456789", ""}, 2, 0},
    {"other bytes are glyphs", "\x01\xB0\xFF", {"\x01\xB0\xFF", "", ""}, 0, 3},
};

class WindowOutput : public Screen, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(WindowOutput, ShowsTextAndMovesTheCursor) {
    const OutputCase& c = GetParam();
    win_open(0, 0, 2, 9, 5, 0, 0x17);
    win_printf("%s", c.text);
    for (int row = 0; row < 3; ++row) {
        std::string expected = c.rows[row];
        expected.resize(10, ' ');
        EXPECT_EQ(row_text(row).substr(0, 10), expected) << "row " << row;
    }
    int row = -1, col = -1;
    win_get_cursor(&row, &col);
    EXPECT_EQ(row, c.cursor_row);
    EXPECT_EQ(col, c.cursor_col);
    EXPECT_EQ(row_text(3), std::string(80, ' '));
    EXPECT_EQ(cell_at(0, 10).glyph, ' ');
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowOutput, ::testing::ValuesIn(kOutput),
                         [](const auto& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // two names that become equal this way would clash.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(Screen, ScrolledInRowTakesTheBaseAttribute) {
    // The third line feed scrolls: 2 and 3 move up with the 0x4E they were written in, while the
    // new bottom row gets the 0x17 given at opening. win_set_attr leaves that base attribute
    // alone.
    win_open(10, 10, 12, 19, 5, 0, 0x17);
    win_set_attr(0x4E);
    win_printf("1\n2\n3\n");
    EXPECT_EQ(cell_at(10, 10), (screen::Cell{'2', 0x4E}));
    EXPECT_EQ(cell_at(11, 10), (screen::Cell{'3', 0x4E}));
    for (int col = 10; col <= 19; ++col)
        EXPECT_EQ(cell_at(12, col), (screen::Cell{' ', 0x17})) << col;
    EXPECT_EQ(cell_at(12, 20), (screen::Cell{' ', 7}));
    EXPECT_EQ(win_base_attr(), 0x17);
}

TEST_F(Screen, PrintfShowsAtMost255Characters) {
    win_open(0, 0, 24, 79, 5, 0, 7);
    win_printf("%s", std::string(300, 'x').c_str());
    int shown = 0;
    for (int row = 0; row < 25; ++row)
        for (char c : row_text(row))
            shown += c == 'x';
    EXPECT_EQ(shown, 255);
}

// A terminal that only counts the bells it is asked for.
class BellCounter final : public screen::LocalTerminal {
public:
    // The count lives in the test, since terminal_install takes over the object and the test keeps
    // no pointer to it.
    explicit BellCounter(int& bells) : bells_(bells) {}
    void draw(const screen::Cell (&)[screen::kRows][screen::kCols], screen::Cursor) override {}
    bool poll_key(KeyCode&) override { return false; }
    KeyCode wait_key() override { return 0; }
    int input_fd() const override { return -1; }
    void restore() override {}
    void beep() override { ++bells_; }

private:
    int& bells_;
};

TEST_F(Screen, BelRingsTheTerminalsBell) {
    int bells = 0;
    screen::terminal_install(std::make_unique<BellCounter>(bells));
    win_open(0, 0, 2, 9, 5, 0, 7);
    win_printf("a\a\ab");
    EXPECT_EQ(bells, 2);
    EXPECT_EQ(row_text(0).substr(0, 3), "ab ");
}

TEST_F(Screen, GotoOutsideTheWindowIsRefusedAndTheCursorKept) {
    win_open(5, 5, 7, 14, 5, 0, 7);
    EXPECT_EQ(win_goto(2, 9), 0);
    for (auto [row, col] : {std::pair{3, 0}, {0, 10}, {-1, 0}, {0, -1}})
        EXPECT_NE(win_goto(row, col), 0) << row << ',' << col;
    EXPECT_EQ(screen::screen_cursor().row, 7);
    EXPECT_EQ(screen::screen_cursor().col, 14);
}

TEST_F(Screen, CenteredTextRoundsEachHalfDownAndKeepsTheCursor) {
    struct Case {
        int right;  // window from column 0, width right + 1
        const char* text;
        int first_col;
    };
    // The first column is width / 2 - length / 2, each rounded down. Width 10 with "abc" gives 5 -
    // 1 = 4, where (10 - 3) / 2 would give 3; width 9 gives 4 - 1 = 3.
    constexpr Case cases[] = {{9, "abc", 4}, {9, "abcd", 3}, {8, "abc", 3}, {8, "abcdefghi", 0}};
    for (const Case& c : cases) {
        screen::screen_reset();
        win_open(0, 0, 2, c.right, 5, 0, 7);
        win_goto(2, 1);
        win_print_centered(1, 0x5A, c.text);
        EXPECT_EQ(row_text(1).find(c.text), static_cast<std::size_t>(c.first_col)) << c.text;
        EXPECT_EQ(cell_at(1, c.first_col).attr, 0x5A);
        EXPECT_EQ(screen::screen_cursor().row, 2);
        EXPECT_EQ(screen::screen_cursor().col, 1);
    }
}

TEST_F(Screen, CenteredTextOutsideOrTooWideShowsNothing) {
    paint_background();
    win_open(0, 0, 2, 9, 5, 0, 7);
    const auto before = screen_rows();
    win_print_centered(3, 7, "x");
    win_print_centered(-1, 7, "x");
    win_print_centered(0, 7, "0123456789A");
    EXPECT_EQ(screen_rows(), before);
}

TEST_F(Screen, ClearEolAndClearKeepTheirCursorAndAttributeRules) {
    win_open(0, 0, 1, 9, 5, 0, 0x17);
    // These 19 characters stop one short of the corner, as a 20th would scroll the window.
    win_printf("0123456789abcdefghi");
    win_set_attr(0x2F);
    win_goto(0, 4);
    win_clear_eol();
    EXPECT_EQ(row_text(0).substr(0, 10), "0123      ");
    EXPECT_EQ(cell_at(0, 9).attr, 0x2F);
    EXPECT_EQ(cell_at(0, 10).attr, 7);
    EXPECT_EQ(screen::screen_cursor().col, 4);

    // win_clear fills with the attribute it is given and homes the cursor, but later text still
    // uses 0x2F.
    win_clear(0x31);
    EXPECT_EQ(cell_at(1, 9), (screen::Cell{' ', 0x31}));
    EXPECT_EQ(screen::screen_cursor().col, 0);
    win_printf("x");
    EXPECT_EQ(cell_at(0, 0), (screen::Cell{'x', 0x2F}));
}

TEST_F(Screen, ScreenClearUsesTheAttributeUnderTheCursor) {
    win_open(3, 3, 5, 20, 5, 0, 0x1E);
    // The text leaves the cursor at (4, 8), on a blank in 0x1E. screen_clear takes that attribute
    // out to the screen's corners, yet puts the cursor at the window's corner (3, 3), not at (0,
    // 0).
    win_goto(1, 2);
    win_printf("abc");
    screen_clear();
    EXPECT_EQ(cell_at(0, 0), (screen::Cell{' ', 0x1E}));
    EXPECT_EQ(cell_at(24, 79), (screen::Cell{' ', 0x1E}));
    EXPECT_EQ(screen::screen_cursor().row, 3);
    EXPECT_EQ(screen::screen_cursor().col, 3);
}

TEST_F(Screen, WindowCallsDoNothingWithoutAWindow) {
    paint_background();
    // This was the only window, so from here on there is no current one and the calls must leave
    // every glyph as it is.
    win_close();
    const auto before = screen_rows();
    win_printf("hello");
    win_clear(0x70);
    win_clear_eol();
    win_print_centered(0, 7, "x");
    win_set_attr(0x70);
    EXPECT_NE(win_goto(0, 0), 0);
    EXPECT_EQ(win_base_attr(), 0);
    EXPECT_EQ(win_handle(), 0);
    EXPECT_EQ(screen_rows(), before);
}

}  // namespace
