#pragma once
// The sysop's terminal as a grid of cells the size of the terminal, and the
// escape sequences that bring a terminal from one grid to the next, built in
// memory with the terminal's own terminfo strings.

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "screen/screen.hpp"
#include "screen/terminal_layout.hpp"

namespace screen {

// What the terminal should show: the model laid out for its size.
struct Grid {
    TerminalSize size{0, 0};
    std::vector<Cell> cells;   // rows * cols
    std::vector<bool> drawn;   // false where nothing of ours stands
    Cursor cursor;

    const Cell& at(int row, int col) const { return cells[index(row, col)]; }
    std::size_t index(int row, int col) const { return static_cast<std::size_t>(row * size.cols + col); }
};

// The model laid out on a terminal of the given size, with the small-terminal
// notice in the top right cells when notice is true.
Grid grid_for(const Cell (&cells)[kRows][kCols], Cursor cursor, TerminalSize size, bool notice);
// The same into a grid of the caller's, whose storage is used again.
void grid_fill(Grid& grid, const Cell (&cells)[kRows][kCols], Cursor cursor, TerminalSize size, bool notice);

enum class Palette { none, eight, sixteen };

class FrameRenderer {
public:
    // Reads the strings of the terminal set up with setupterm.
    FrameRenderer();
    // The bytes that turn `shown` into `want`; everything when shown is null
    // or of another size.
    std::string frame(const Grid& want, const Grid* shown) const;
    // The same appended to out, so that a frame after frame reuses its storage.
    void frame_into(std::string& out, const Grid& want, const Grid* shown) const;
    // Attributes back to normal and the cursor on a fresh line below the
    // last row that shows anything of ours.
    std::string leave(const Grid& shown) const;
    // The same when what the terminal shows is not known (a frame dropped):
    // normal attributes and a new line.
    std::string leave_unknown() const;

private:
    void put_attr(std::string& out, TextAttr attr) const;
    void put_cursor(std::string& out, int row, int col) const;
    bool skip_cell(const Grid& grid, int row, int col) const;

    Palette palette_ = Palette::none;
    bool last_cell_scrolls_ = false;
    std::array<std::string, 256> glyphs_;  // CP437 in the locale's encoding
};

}  // namespace screen
