/*
 * Copies the cell model into a grid of the terminal's size, then compares that grid with the one
 * already shown and appends the bytes for the difference to a string. The renderer keeps no record
 * of what it has sent: the caller passes the last grid sent as shown, and a wrong one leaves stale
 * cells standing. Leaving works from that same grid, to find the row where the cursor can go.
 */
#include "screen/frame_render.hpp"

#include "screen/colours.hpp"

namespace screen {
namespace {

constexpr TextAttr kNoticeAttr = 0x4E;  // yellow on red

}  // namespace

Grid grid_for(const Cell (&cells)[kRows][kCols], Cursor cursor, TerminalSize size, bool notice) {
    Grid grid;
    grid_fill(grid, cells, cursor, size, notice);
    return grid;
}

void grid_fill(Grid& grid, const Cell (&cells)[kRows][kCols], Cursor cursor, TerminalSize size, bool notice) {
    // Set before any cell is stored, because index multiplies by size.cols.
    grid.size = size;
    const std::size_t count = static_cast<std::size_t>(size.rows * size.cols);
    grid.cells.assign(count, Cell{});
    grid.drawn.assign(count, false);
    const int cols = shown_cols(size);
    for (int row = 0; row < kRows; ++row) {
        const int at = shown_row(row, size);
        if (at < 0)
            continue;
        for (int col = 0; col < cols; ++col) {
            grid.cells[grid.index(at, col)] = cells[row][col];
            grid.drawn[grid.index(at, col)] = true;
        }
    }
    if (notice && size.rows > 0) {
        // The notice overwrites model cells, flush right; on a terminal narrower than the notice
        // it starts at column 0 and loses its tail.
        const int first = size.cols > kNoticeCells ? size.cols - kNoticeCells : 0;
        for (int col = first; col < size.cols; ++col) {
            grid.cells[grid.index(0, col)] = {static_cast<std::uint8_t>(kSmallNotice[col - first]), kNoticeAttr};
            grid.drawn[grid.index(0, col)] = true;
        }
    }
    int row = shown_row(cursor.row, size);
    // A cursor on a hidden row moves just above the bottom kStatusRows rows if it belongs above
    // the status rows, otherwise to row 0. A terminal too short for that gives a negative row,
    // which becomes 0.
    if (row < 0)
        row = cursor.row < kRows - kStatusRows ? size.rows - kStatusRows - 1 : 0;
    grid.cursor = {row < 0 ? 0 : row, cursor.col < size.cols ? cursor.col : size.cols - 1};
}

void FrameRenderer::put_attr(std::string& out, TextAttr attr) const {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    // Everything goes off first, since the codes below only switch things on and an earlier blink
    // or bold would stay.
    out += caps_.exit_attributes;
    if (attr & 0x80)
        out += caps_.blink;
    if ((fg & 8) && caps_.palette != Palette::sixteen)
        out += caps_.bold;
    if (caps_.palette == Palette::none)
        return;
    // For 0x4E, fg is 14: sixteen colours use ansi_index(6) + 8, while eight colours use
    // ansi_index(6) and the bold sent above.
    const int shown_fg = colour::ansi_index(static_cast<Colour>(fg & 7)) + (caps_.palette == Palette::sixteen ? (fg & 8) : 0);
    out += caps_.foreground[static_cast<std::size_t>(shown_fg)];
    out += caps_.background[static_cast<std::size_t>(colour::ansi_index(static_cast<Colour>(bg)))];
}

void FrameRenderer::put_cursor(std::string& out, int row, int col) const {
    if (caps_.cursor_to)
        caps_.cursor_to(out, row, col);
}

// A terminal that scrolls when its last cell is written never gets that cell.
bool FrameRenderer::skip_cell(const Grid& grid, int row, int col) const {
    return caps_.last_cell_scrolls && row == grid.size.rows - 1 && col == grid.size.cols - 1;
}

std::string FrameRenderer::frame(const Grid& want, const Grid* shown) const {
    std::string out;
    frame_into(out, want, shown);
    return out;
}

void FrameRenderer::frame_into(std::string& out, const Grid& want, const Grid* shown) const {
    const std::size_t start = out.size();
    if (want.size.rows <= 0 || want.size.cols <= 0)
        return;
    const bool full = !shown || !(shown->size == want.size);
    if (full) {
        out += caps_.exit_attributes;
        out += caps_.clear;
    }
    // No attribute is known at the start of a frame, so the first cell written sends its own.
    int attr = -1;
    for (int row = 0; row < want.size.rows; ++row) {
        bool placed = false;
        for (int col = 0; col < want.size.cols; ++col) {
            const std::size_t i = want.index(row, col);
            const bool changed = full ? want.drawn[i]
                                      : (want.drawn[i] != shown->drawn[i] || !(want.cells[i] == shown->cells[i]));
            // A skipped cell breaks the run, so the next written cell needs a cursor move: changes
            // in columns 3, 4, 5 and 9 cost two moves, to 3 and to 9.
            if (!changed || skip_cell(want, row, col)) {
                placed = false;
                continue;
            }
            // A cell of ours that went away shows as a blank in the normal colours.
            const Cell cell = want.drawn[i] ? want.cells[i] : Cell{' ', 7};
            if (!placed)
                put_cursor(out, row, col);
            placed = true;
            if (cell.attr != attr) {
                put_attr(out, cell.attr);
                attr = cell.attr;
            }
            out += caps_.glyphs[cell.glyph];
        }
    }
    const bool cursor_moved = full || shown->cursor.row != want.cursor.row || shown->cursor.col != want.cursor.col;
    // An unchanged frame appends nothing; after any cell output the cursor must be put back, even
    // if its wanted position is the same.
    if (out.size() == start && !cursor_moved)
        return;
    put_cursor(out, want.cursor.row, want.cursor.col);
}

std::string FrameRenderer::leave(const Grid& shown) const {
    int last = -1;
    for (int row = 0; row < shown.size.rows; ++row)
        for (int col = 0; col < shown.size.cols; ++col) {
            const std::size_t i = shown.index(row, col);
            // A blank on a coloured background counts as visible. If no row qualifies, last stays
            // -1 and the cursor goes to row 0.
            if (shown.drawn[i] && (shown.cells[i].glyph != ' ' || (shown.cells[i].attr & 0x70) != 0))
                last = row;
        }
    std::string out = caps_.exit_attributes;
    if (last + 1 < shown.size.rows) {
        put_cursor(out, last + 1, 0);
    } else {
        // Below the terminal's last row: a new line scrolls one up.
        put_cursor(out, shown.size.rows - 1, 0);
        out += "\r\n";
    }
    return out;
}

std::string FrameRenderer::leave_unknown() const {
    std::string out = caps_.exit_attributes;
    out += "\r\n";
    return out;
}

}  // namespace screen
