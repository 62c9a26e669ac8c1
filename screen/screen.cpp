/*
 * Works on the shared kit: reads and fills its cells, finds the cursor, and hands the installed
 * terminal through its life from install through drawing to restore. A null kit.terminal means
 * headless, and the drawing and closing calls then do nothing to a terminal, so shutting down
 * twice is harmless.
 */
#include <cassert>
#include <cstdlib>
#include <utility>

#include "screen/kit_state.hpp"

namespace screen {

void fill(const Rect& area, Cell cell) {
    assert(area.top >= 0 && area.left >= 0 && area.bottom < kRows && area.right < kCols);
    for (int row = area.top; row <= area.bottom; ++row)
        for (int col = area.left; col <= area.right; ++col)
            kit.cells[row][col] = cell;
}

const Cell& cell_at(int row, int col) {
    assert(row >= 0 && row < kRows && col >= 0 && col < kCols);
    return kit.cells[row][col];
}

Cursor screen_cursor() {
    const Window* w = active_window();
    if (!w)
        return kit.bare_cursor;
    // A window's cursor counts from its text area: inner.top 5 and cursor row 2 give screen row 7.
    return {w->inner.top + w->cursor.row, w->inner.left + w->cursor.col};
}

std::string row_text(int row) {
    std::string text;
    for (const Cell& cell : kit.cells[row])
        text.push_back(static_cast<char>(cell.glyph));
    return text;
}

void terminal_install(std::unique_ptr<LocalTerminal> terminal) {
    // The old terminal gets its last drawing and is restored before the new one replaces it.
    screen_shutdown();
    kit.terminal = std::move(terminal);
}

LocalTerminal* terminal() {
    return kit.terminal.get();
}

std::unique_ptr<LocalTerminal> terminal_take() {
    // The move leaves kit.terminal null without drawing or restoring; both pass to the caller with
    // the ownership.
    return std::move(kit.terminal);
}

void screen_flush() {
    if (kit.terminal)
        kit.terminal->draw(kit.cells, screen_cursor());
}

// The last drawing stays on the terminal; the console is headless afterwards.
void screen_shutdown() {
    if (!kit.terminal)
        return;
    kit.terminal->draw(kit.cells, screen_cursor());
    kit.terminal->restore();
    kit.terminal.reset();
}

bool screen_close(std::string_view closing_text) {
    if (!kit.terminal)
        return false;
    kit.terminal->draw(kit.cells, screen_cursor());
    kit.terminal->restore();
    // The closing text comes after restore but before reset destroys the terminal.
    const bool shown = kit.terminal->show_closing(closing_text);
    kit.terminal.reset();
    return shown;
}

void screen_resized() {
    if (kit.terminal)
        kit.terminal->resized();
}

void screen_reset() {
    screen_shutdown();
    kit = KitState{};
}

}  // namespace screen

void screen_init() {
    screen::screen_reset();
}

void screen_clear() {
    const screen::Cursor at = screen::screen_cursor();
    // Read before the fill, so the cleared screen keeps the attribute found under the cursor.
    const TextAttr attr = screen::cell_at(at.row, at.col).attr;
    screen::fill({0, 0, screen::kRows - 1, screen::kCols - 1}, {' ', attr});
    if (screen::Window* w = screen::active_window())
        w->cursor = {};
    screen::kit.bare_cursor = {};
}
