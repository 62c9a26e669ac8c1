#include <cassert>
#include <cstdlib>

#include "screen/kit_state.hpp"

namespace screen {

Cell screen_cells[kRows][kCols];
Cursor bare_cursor;

namespace {
std::unique_ptr<LocalTerminal> installed_terminal;
}

void fill(const Rect& area, Cell cell) {
    assert(area.top >= 0 && area.left >= 0 && area.bottom < kRows && area.right < kCols);
    for (int row = area.top; row <= area.bottom; ++row)
        for (int col = area.left; col <= area.right; ++col)
            screen_cells[row][col] = cell;
}

const Cell& cell_at(int row, int col) {
    assert(row >= 0 && row < kRows && col >= 0 && col < kCols);
    return screen_cells[row][col];
}

Cursor screen_cursor() {
    const Window* w = active_window();
    if (!w)
        return bare_cursor;
    return {w->inner.top + w->cursor.row, w->inner.left + w->cursor.col};
}

std::string row_text(int row) {
    std::string text;
    for (const Cell& cell : screen_cells[row])
        text.push_back(static_cast<char>(cell.glyph));
    return text;
}

void terminal_install(std::unique_ptr<LocalTerminal> terminal) {
    screen_shutdown();
    installed_terminal = std::move(terminal);
}

LocalTerminal* terminal() {
    return installed_terminal.get();
}

void screen_flush() {
    if (installed_terminal)
        installed_terminal->draw(screen_cells, screen_cursor());
}

// The last drawing stays on the terminal; the console is headless afterwards.
void screen_shutdown() {
    if (!installed_terminal)
        return;
    installed_terminal->draw(screen_cells, screen_cursor());
    installed_terminal->restore();
    installed_terminal.reset();
}

bool screen_close(std::string_view closing_text) {
    if (!installed_terminal)
        return false;
    installed_terminal->draw(screen_cells, screen_cursor());
    installed_terminal->restore();
    const bool shown = installed_terminal->show_closing(closing_text);
    installed_terminal.reset();
    return shown;
}

void screen_resized() {
    if (installed_terminal)
        installed_terminal->resized();
}

void screen_reset() {
    screen_shutdown();
    windows_reset();
    keys_reset();
    fill({0, 0, kRows - 1, kCols - 1}, Cell{});
    bare_cursor = {};
}

}  // namespace screen

void screen_init() {
    screen::screen_reset();
}

void screen_clear() {
    const screen::Cursor at = screen::screen_cursor();
    const TextAttr attr = screen::cell_at(at.row, at.col).attr;
    screen::fill({0, 0, screen::kRows - 1, screen::kCols - 1}, {' ', attr});
    if (screen::Window* w = screen::active_window())
        w->cursor = {};
    screen::bare_cursor = {};
}
