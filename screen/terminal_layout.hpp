#pragma once
// Where the 80x25 cell model lands on a terminal of any size. A terminal of
// at least 80x25 shows it at the top left. With fewer rows the status bar's
// two rows go on the terminal's last two rows and the caller's screen fills
// the rows above, cut at the bottom; with fewer than three rows only the
// status rows that fit remain, the last one first. Narrower terminals cut
// every row at the right edge.

#include "screen/screen.hpp"

namespace screen {

struct TerminalSize {
    int rows = kRows;
    int cols = kCols;
    bool operator==(const TerminalSize&) const = default;
};

constexpr int kStatusRows = 2;
constexpr int kNoticeCells = 12;
constexpr const char kSmallNotice[kNoticeCells + 1] = "Size < 80x25";

// The terminal row that shows model row `row`, or -1 when that row is cut.
int shown_row(int row, TerminalSize size);
// How many columns of each model row are shown.
int shown_cols(TerminalSize size);
// True when the terminal cannot show the whole model.
bool is_small(TerminalSize size);

}  // namespace screen
