// Where the model's rows land on terminals too small or too large for it,
// down to the sizes a person can hardly use.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "screen/terminal_layout.hpp"

namespace {

using screen::TerminalSize;

struct LayoutCase {
    // Rows come first here, then columns, the reverse of the order in the printed names: {24, 80}
    // is shown as 80x24.
    TerminalSize size;
    std::vector<int> rows;  // the terminal row of model rows 0, 1, 20, 21, 22, 23, 24
    int cols;
    bool small;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.size.cols << "x" << c.size.rows;
}

// The order must match LayoutCase::rows, since the two are compared position by position.
constexpr int kModelRows[] = {0, 1, 20, 21, 22, 23, 24};

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

// A row of -1 is not shown. With 24 rows, model row 22 is dropped and the status rows 23 and 24
// move up to 22 and 23; with one row just model row 24 is left. A taller terminal moves nothing,
// and a width above 80 counts as 80. Being short in either direction makes it small, as 79 columns
// by 25 rows shows.
TEST_P(LayoutTest, StatusBarOnTheLastRowsCallerRowsCutAtTheBottom) {
    const LayoutCase& c = GetParam();
    std::vector<int> rows;
    for (int row : kModelRows)
        rows.push_back(screen::shown_row(row, c.size));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(screen::shown_cols(c.size), c.cols);
    EXPECT_EQ(screen::is_small(c.size), c.small);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LayoutTest,
    testing::Values(LayoutCase{{25, 80}, {0, 1, 20, 21, 22, 23, 24}, 80, false},
                    LayoutCase{{30, 100}, {0, 1, 20, 21, 22, 23, 24}, 80, false},
                    LayoutCase{{24, 80}, {0, 1, 20, 21, -1, 22, 23}, 80, true},
                    LayoutCase{{12, 60}, {0, 1, -1, -1, -1, 10, 11}, 60, true},
                    LayoutCase{{3, 80}, {0, -1, -1, -1, -1, 1, 2}, 80, true},
                    LayoutCase{{2, 80}, {-1, -1, -1, -1, -1, 0, 1}, 80, true},
                    LayoutCase{{1, 40}, {-1, -1, -1, -1, -1, -1, 0}, 40, true},
                    LayoutCase{{25, 79}, {0, 1, 20, 21, 22, 23, 24}, 79, true}),
    [](const auto& info) {
        return std::to_string(info.param.size.cols) + "x" + std::to_string(info.param.size.rows);
    });

}  // namespace
