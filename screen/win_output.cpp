// Writing inside the active window: cursor, attributes, text and erasing.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "screen/kit_state.hpp"

namespace screen {
namespace {

int inner_width(const Window& w) {
    return w.inner.width();
}

// Rows are copied from the top down, so each is read before it is overwritten. The freed bottom
// row takes base_attr, not the attribute set for output; in a window one row high only that
// blanking happens.
void scroll_up(const Window& w) {
    for (int row = w.inner.top; row < w.inner.bottom; ++row)
        for (int col = w.inner.left; col <= w.inner.right; ++col)
            kit.cells[row][col] = kit.cells[row + 1][col];
    fill({w.inner.bottom, w.inner.left, w.inner.bottom, w.inner.right}, {' ', w.base_attr});
}

// A line feed also returns to column 0. On the last row the cursor row stays and the text moves up
// instead.
void next_row(Window& w) {
    w.cursor.col = 0;
    if (w.cursor.row + 1 < w.inner.height())
        ++w.cursor.row;
    else
        scroll_up(w);
}

// Erases nothing; from column 0 it goes to the last column of the row above, and at 0,0 it stays.
void back_one(Window& w) {
    if (w.cursor.col > 0) {
        --w.cursor.col;
    } else if (w.cursor.row > 0) {
        --w.cursor.row;
        w.cursor.col = inner_width(w) - 1;
    }
}

// A tab past the right edge goes on to the next row, as a glyph there would.
void tab(Window& w) {
    // Column 3 goes to 8 and column 8 to 16; the cells skipped keep what they show.
    w.cursor.col = (w.cursor.col / 8 + 1) * 8;
    if (w.cursor.col >= inner_width(w))
        next_row(w);
}

// The cursor moves on at once after a glyph, so that a glyph in the bottom
// right corner scrolls the window.
void put_glyph(Window& w, std::uint8_t glyph) {
    kit.cells[w.inner.top + w.cursor.row][w.inner.left + w.cursor.col] = {glyph, w.attr};
    if (++w.cursor.col == inner_width(w))
        next_row(w);
}

// Both win_printf and win_put end here. ESC alone is dropped, so the rest of an escape sequence
// appears as glyphs, as do control codes without a case of their own.
void put_byte(Window& w, std::uint8_t byte) {
    switch (byte) {
    case '\r': w.cursor.col = 0; break;
    case '\n': next_row(w); break;
    case '\b': back_one(w); break;
    case '\t': tab(w); break;
    case '\a':
        if (LocalTerminal* t = terminal())
            t->beep();
        break;
    case 0x1B: break;
    default: put_glyph(w, byte); break;
    }
}

}  // namespace
}  // namespace screen

using screen::Window;

TextAttr win_base_attr() {
    const Window* w = screen::active_window();
    return w ? w->base_attr : 0;
}

// attr goes into the blanks only: later output keeps the attribute the window already had.
void win_clear(TextAttr attr) {
    if (Window* w = screen::active_window()) {
        screen::fill(w->inner, {' ', attr});
        w->cursor = {};
    }
}

void win_set_attr(TextAttr attr) {
    if (Window* w = screen::active_window())
        w->attr = attr;
}

int win_goto(int row, int col) {
    Window* w = screen::active_window();
    if (!w || row < 0 || col < 0 || row >= w->inner.height() || col >= w->inner.width())
        return 1;
    w->cursor = {row, col};
    return 0;
}

// Without a window the answer is 0,0, so that callers never read garbage.
void win_get_cursor(int* row, int* col) {
    const Window* w = screen::active_window();
    *row = w ? w->cursor.row : 0;
    *col = w ? w->cursor.col : 0;
}

void win_printf(const char* format, ...) {
    Window* w = screen::active_window();
    if (!w)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 255 characters and still ends in a zero byte, where the loop below
    // stops.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    for (const char* p = text; *p; ++p)
        screen::put_byte(*w, static_cast<std::uint8_t>(*p));
}

void win_put(const char* bytes, std::size_t count) {
    Window* w = screen::active_window();
    if (!w)
        return;
    for (std::size_t i = 0; i < count; ++i)
        screen::put_byte(*w, static_cast<std::uint8_t>(bytes[i]));
}

// Writes the cells directly, past put_byte, so control codes show as glyphs and nothing wraps or
// scrolls.
void win_print_centered(int row, TextAttr attr, const char* text) {
    const Window* w = screen::active_window();
    const int length = static_cast<int>(std::strlen(text));
    if (!w || row < 0 || row >= w->inner.height() || length > w->inner.width())
        return;
    // Both halves round down: 5 characters in a width of 78 start at 39 - 2 = 37 and end at 41.
    const int first = w->inner.left + w->inner.width() / 2 - length / 2;
    for (int i = 0; i < length; ++i)
        screen::kit.cells[w->inner.top + row][first + i] = {static_cast<std::uint8_t>(text[i]), attr};
}

void win_clear_eol() {
    if (const Window* w = screen::active_window()) {
        const int row = w->inner.top + w->cursor.row;
        // Takes the attribute of current output, unlike the row scroll_up blanks, and includes the
        // cell under the cursor.
        screen::fill({row, w->inner.left + w->cursor.col, row, w->inner.right}, {' ', w->attr});
    }
}
