/*
 * Maps model rows and columns to a terminal's size by arithmetic alone, keeping no state.
 */
#include "screen/terminal_layout.hpp"

#include <algorithm>

namespace screen {

int shown_row(int row, TerminalSize size) {
    if (size.rows >= kRows)
        return row;
    const int first_status = kRows - kStatusRows;
    if (row >= first_status) {
        // With 10 rows, model row 23 lands on 8; with one row it gives -1.
        const int at = size.rows - (kRows - row);
        return at >= 0 ? at : -1;
    }
    return row < size.rows - kStatusRows ? row : -1;
}

int shown_cols(TerminalSize size) {
    return std::clamp(size.cols, 0, kCols);
}

bool is_small(TerminalSize size) {
    return size.rows < kRows || size.cols < kCols;
}

}  // namespace screen
