#pragma once
// Inside the kit: the cells, the window stack and the key state that the
// kit's calls share, defined in kit_state.cpp.

#include <memory>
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

// The screen library's program-wide state, all of it: screen_reset makes
// it new.
struct KitState {
    // The screen's cells, as the PC's video memory held them.
    Cell cells[kRows][kCols];
    // Open windows, the bottom one first; the last is the active one.
    std::vector<Window> windows;
    // The last handle given; the next window gets the one after it.
    WinHandle last_handle = 0;
    // The cursor while no window is open.
    Cursor bare_cursor;
    // A key that key_ready took from the terminal, kept for key_wait.
    KeyCode waiting_key = 0;
    bool key_waiting = false;
    // The backend, or nullptr while the console is headless.
    std::unique_ptr<LocalTerminal> terminal;
};
extern KitState kit;

// The window on top of the stack, or nullptr while none is open.
Window* active_window();
// Sets every cell of area on the screen to cell.
void fill(const Rect& area, Cell cell);

}  // namespace screen
