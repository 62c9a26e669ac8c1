#pragma once
// A terminal as a grid of cells the size of the terminal, and the escape
// sequences that bring a terminal from one grid to the next, built in memory
// from the terminal's capabilities: the model and the capabilities in, bytes
// out. Each terminal has a renderer of its own.

#include <array>
#include <functional>
#include <string>
#include <utility>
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

// What a renderer sends to one terminal, as that terminal's backend reads it
// from the terminal's description. A string the terminal lacks is empty.
struct TerminalCaps {
    std::string exit_attributes;  // every attribute off
    std::string blink;
    std::string bold;
    std::string clear;            // the whole screen, cursor home
    Palette palette = Palette::none;
    // The colour strings by ANSI index, their parameter put in: the bright
    // foregrounds 8-15 are used only with the sixteen-colour palette.
    std::array<std::string, 16> foreground;
    std::array<std::string, 8> background;
    // The cursor to a 0-based row and column, appended to out. A function:
    // the one string with parameters whose every value cannot be listed
    // beforehand. Empty when the terminal cannot address its cursor.
    std::function<void(std::string& out, int row, int col)> cursor_to;
    // Writing the last cell of the last row scrolls the terminal.
    bool last_cell_scrolls = false;
    // Each code page 437 byte in the terminal's encoding.
    std::array<std::string, 256> glyphs;
};

class FrameRenderer {
public:
    explicit FrameRenderer(TerminalCaps caps) : caps_(std::move(caps)) {}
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

    TerminalCaps caps_;
};

}  // namespace screen
