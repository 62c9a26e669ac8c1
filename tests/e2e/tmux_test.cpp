// The sysop's console in a real terminal emulator: the door in a tmux pane
// of each size, resized during the menu and during a hunt, and after a
// storm of resizes. The 80x25 model is read from the pane at full size; the
// pane at any other size must show it laid out as brakmor(6) says.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <string>

#include "tests/e2e/tmux_door.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr PaneSize kFull{80, 25};
constexpr int kStatusRows = 2;
constexpr int kNoticeCells = 12;
constexpr const char* kMenuPrompt = "or any other key for a hunt";
constexpr auto kRedrawTime = 1000ms;

// Cells a person cannot tell apart: the same glyph in the same colours; a
// blank shows only its background.
bool cells_agree(const SeenCell& a, const SeenCell& b) {
    if (!a.visible() && !b.visible())
        return (a.attr() & 0x70) == (b.attr() & 0x70);
    return a.ch == b.ch && a.attr() == b.attr();
}

// The model row a pane row shows, or -1 for a row of nothing of ours.
int model_row(int row, PaneSize size) {
    if (size.rows >= kFull.rows)
        return row < kFull.rows ? row : -1;
    if (row >= size.rows - kStatusRows)
        return kFull.rows - (size.rows - row);
    return row;
}

bool small(PaneSize size) {
    return size.rows < kFull.rows || size.cols < kFull.cols;
}

// Cells of the model a test leaves out: none, or the field where a hunt's
// animals and shots move between two captures.
using Mask = bool (*)(int model_row, int model_col);
bool nothing_masked(int, int) {
    return false;
}
bool field_masked(int row, int col) {
    return row >= 5 && row <= 19 && col >= 10 && col <= 69;
}

// The pane against the model read at full size: every cell of ours where
// the layout puts it, blanks elsewhere; the small-terminal notice is masked.
testing::AssertionResult shows_model(const TerminalScreen& pane, const TerminalScreen& model, PaneSize size,
                                     Mask mask = nothing_masked) {
    if (pane.rows() != size.rows || pane.cols() != size.cols)
        return testing::AssertionFailure() << "pane is " << pane.cols() << "x" << pane.rows();
    int differ = 0;
    std::ostringstream where;
    for (int row = 0; row < size.rows; ++row) {
        const int from = model_row(row, size);
        for (int col = 0; col < size.cols; ++col) {
            if (small(size) && row == 0 && col >= size.cols - kNoticeCells)
                continue;
            const bool ours = from >= 0 && col < kFull.cols;
            if (ours && mask(from, col))
                continue;
            const SeenCell want = ours ? model.cell(from, col) : SeenCell{};
            const SeenCell seen = pane.cell(row, col);
            if (!cells_agree(seen, want) && differ++ < 5)
                where << " (" << row << "," << col << ": U+" << std::hex << static_cast<unsigned>(seen.ch) << " 0x"
                      << seen.attr() << " for U+" << static_cast<unsigned>(want.ch) << " 0x" << want.attr()
                      << std::dec << ")";
        }
    }
    if (differ == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << differ << " cells differ, first at" << where.str() << "\n"
                                       << numbered_text(pane, "pane") << numbered_text(model, "model");
}

testing::AssertionResult becomes_model(TmuxDoor& door, const TerminalScreen& model, PaneSize size,
                                       Mask mask = nothing_masked) {
    testing::AssertionResult last = testing::AssertionFailure();
    const auto start = std::chrono::steady_clock::now();
    do {
        last = shows_model(*door.capture(), model, size, mask);
        if (last) {
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            testing::Test::RecordProperty("redraw_ms_" + std::to_string(size.cols) + "x" + std::to_string(size.rows),
                                          static_cast<int>(took.count()));
            return last;
        }
    } while (std::chrono::steady_clock::now() < start + kRedrawTime);
    return last << "(not within " << kRedrawTime.count() << " ms)";
}

// The status bar's last row stands on the terminal's last row, or on row 24
// of a larger terminal.
bool status_bar_at_bottom(const TerminalScreen& pane) {
    const int row = (pane.rows() < kFull.rows ? pane.rows() : kFull.rows) - 1;
    return pane.row_text(row).find("TimeLeft") != std::string::npos;
}

// The pane at full size at the menu, read once it stands.
std::unique_ptr<TerminalScreen> model_at_menu(TmuxDoor& door) {
    door.resize(kFull);
    const testing::AssertionResult whole = door.wait_pane("the whole menu", [](const TerminalScreen& p) {
        return p.rows() == kFull.rows && p.shows(kMenuPrompt) && status_bar_at_bottom(p) && !p.shows("Size <");
    });
    if (!whole) {
        ADD_FAILURE() << whole.message();
        return nullptr;
    }
    return door.capture();
}

// The last row that shows text, and the cursor on a fresh line below it.
testing::AssertionResult cursor_below_last_text(TmuxDoor& door) {
    const std::unique_ptr<TerminalScreen> pane = door.capture();
    int last = -1;
    for (int row = 0; row < pane->rows(); ++row)
        if (pane->row_text(row).find_first_not_of(' ') != std::string::npos)
            last = row;
    const CursorPos at = door.cursor();
    if (at.col == 0 && at.row == last + 1)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "cursor at " << at.row << "," << at.col << ", last text on row " << last
                                       << "\n" << numbered_text(*pane, "pane");
}

class PaneSizeTest : public testing::TestWithParam<PaneSize> {};

// A visit on a terminal of this size shows the model laid out, is redrawn
// whole after a grow to 80x25 and a shrink back, and leaves its closing
// notice standing with the cursor on a fresh line below.
TEST_P(PaneSizeTest, ShowsTheModelLaidOutThroughShrinkAndGrow) {
    const PaneSize size = GetParam();
    TmuxDoor door(size);
    ASSERT_TRUE(door.start());
    ASSERT_TRUE(door.wait_pane("the status bar on the last row", status_bar_at_bottom));
    ASSERT_TRUE(door.wait_pane("the small-terminal notice only on a small terminal", [&](const TerminalScreen& p) {
        return (p.row_text(0).find("Size < 80x25") != std::string::npos) == small(size);
    }));
    std::this_thread::sleep_for(300ms);
    const std::unique_ptr<TerminalScreen> first = door.capture();
    const std::unique_ptr<TerminalScreen> model = model_at_menu(door);
    ASSERT_TRUE(model);
    EXPECT_TRUE(shows_model(*first, *model, size));

    door.resize(size);
    EXPECT_TRUE(becomes_model(door, *model, size));
    door.resize(kFull);
    EXPECT_TRUE(becomes_model(door, *model, kFull));
    door.resize(size);
    EXPECT_TRUE(becomes_model(door, *model, size));

    door.type("q");
    ASSERT_TRUE(door.wait_exit(10s));
    EXPECT_EQ(door.exit_code(), 0);
    if (size.rows >= 8) {
        EXPECT_TRUE(door.capture()->shows("Brakmor v1.0 has ended"));
    }
    EXPECT_TRUE(cursor_below_last_text(door));
}

INSTANTIATE_TEST_SUITE_P(Tmux, PaneSizeTest,
                         testing::Values(PaneSize{80, 24}, PaneSize{100, 30}, PaneSize{80, 25}, PaneSize{60, 12},
                                         PaneSize{80, 2}),
                         [](const auto& info) {
                             return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

bool in_a_hunt(const TerminalScreen& p) {
    return !p.shows(kMenuPrompt) && (p.shows("__O") || p.shows("O__"));
}

// During a hunt the woods, the guns and the status bar come back after a
// shrink and a grow within a second, while the animals walk on.
TEST(TmuxResize, DuringAHuntTheWholeConsoleIsRedrawn) {
    TmuxDoor door(kFull);
    ASSERT_TRUE(door.start());
    ASSERT_TRUE(door.wait_pane("the menu", [](const TerminalScreen& p) { return p.shows(kMenuPrompt); }));
    door.type("x");
    ASSERT_TRUE(door.wait_pane("a hunt", in_a_hunt));
    const std::unique_ptr<TerminalScreen> model = door.capture();
    for (const PaneSize size : {PaneSize{80, 24}, PaneSize{50, 15}, kFull}) {
        door.resize(size);
        EXPECT_TRUE(becomes_model(door, *model, size, field_masked)) << size.cols << "x" << size.rows;
    }
    EXPECT_TRUE(door.wait_pane("the hunt going on", in_a_hunt));
}

long write_calls(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long value = -1;
    while (io >> key >> value)
        if (key == "syscw:")
            return value;
    return -1;
}

// Forty resizes as fast as tmux takes them: the console ends drawn at the
// last size, and the door wrote at most one frame for each of them.
TEST(TmuxResize, AStormEndsDrawnAtTheLastSize) {
    constexpr int kResizes = 40;
    TmuxDoor door(kFull);
    ASSERT_TRUE(door.start());
    const std::unique_ptr<TerminalScreen> model = model_at_menu(door);
    ASSERT_TRUE(model);
    const auto pid = door.door_pid();
    ASSERT_TRUE(pid);
    const long writes_before = write_calls(*pid);
    for (int i = 0; i < kResizes; ++i)
        door.resize(i % 2 ? PaneSize{80 - i, 25 - i / 2} : PaneSize{80 + i, 25 + i});
    const PaneSize last{70, 22};
    door.resize(last);
    EXPECT_TRUE(becomes_model(door, *model, last));
    const long writes = write_calls(*pid) - writes_before;
    RecordProperty("storm_write_calls", static_cast<int>(writes));
    EXPECT_LE(writes, kResizes + 1 + 4);
}

// A time-out from the board on a small terminal: the door ends within a
// second with code 2, and its message stands on the terminal with the
// cursor on a fresh line below it.
TEST(TmuxLastLine, TheDroppedLineMessageStandsAboveTheCursor) {
    TmuxDoor door(PaneSize{80, 24});
    ASSERT_TRUE(door.start());
    ASSERT_TRUE(door.wait_pane("the status bar on the last row", status_bar_at_bottom));
    const auto pid = door.door_pid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, SIGTERM), 0);
    ASSERT_TRUE(door.wait_exit(1s));
    EXPECT_EQ(door.exit_code(), 2);
    EXPECT_TRUE(door.capture()->shows("User dropped carrier!"));
    EXPECT_TRUE(cursor_below_last_text(door));
}

}  // namespace
}  // namespace e2e
