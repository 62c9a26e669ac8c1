#pragma once
// Inside the kit: the cells, the window stack and the key state that the
// kit's calls share.

#include <vector>

#include "screen/screen_model.hpp"

namespace screen {

struct Rect {
    int top, left, bottom, right;
    int height() const { return bottom - top + 1; }
    int width() const { return right - left + 1; }
    bool contains(int row, int col) const {
        return row >= top && row <= bottom && col >= left && col <= right;
    }
};

struct Window {
    WinHandle handle;
    Rect outer;  // the frame included
    Rect inner;  // the text area
    TextAttr base_attr;
    TextAttr attr;
    Cursor cursor;            // inside the text area
    std::vector<Cell> saved;  // what lies beneath outer, row by row
};

// The screen's cells, as the PC's video memory held them.
extern Cell screen_cells[kRows][kCols];
// Open windows, the bottom one first; the last is the active one.
extern std::vector<Window> window_stack;
// The cursor while no window is open.
extern Cursor bare_cursor;

// The window on top of the stack, or nullptr while none is open.
Window* active_window();
// Sets every cell of area on the screen to cell.
void fill(const Rect& area, Cell cell);
// Close every window and count handles from 1 again.
void windows_reset();
// Forget a key that key_ready took from the terminal.
void keys_reset();

}  // namespace screen
