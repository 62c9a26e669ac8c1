#pragma once
// The sysop's 80x25 text screen: a cell model with a stack of windows that
// save what lies beneath them, drawn on the sysop's terminal by a backend.
// The door draws only through these calls; nothing here writes to a terminal
// except the backend, at screen_flush().

#include <cstddef>
#include <cstdint>

using WinHandle = std::int16_t;  // 1, 2, ... in opening order; 0 is no window
using TextAttr = std::uint8_t;   // PC attribute: fg bits 0-3, bg bits 4-6, blink bit 7
using KeyCode = std::uint16_t;   // scan code high byte, character low byte; 0 no key

namespace screen {
constexpr int kRows = 25;
constexpr int kCols = 80;

struct Cell {
    std::uint8_t glyph = ' ';  // code page 437
    TextAttr attr = 7;
    bool operator==(const Cell&) const = default;
};

struct Cursor {
    int row = 0;
    int col = 0;
};
}  // namespace screen

// Set up the model and the backend (ncursesw on a terminal, headless
// otherwise). Once, before any window.
void screen_init();
// Blank the whole screen in the attribute under the cursor, cursor top left.
void screen_clear();

WinHandle win_open(int top, int left, int bottom, int right, int border_style,
                   TextAttr border_attr, TextAttr text_attr);
int win_activate(WinHandle handle);
WinHandle win_handle();
int win_close();
void win_close_all();
TextAttr win_base_attr();
void win_clear(TextAttr attr);
void win_set_attr(TextAttr attr);
int win_goto(int row, int col);
void win_get_cursor(int* row, int* col);
[[gnu::format(printf, 1, 2)]] void win_printf(const char* format, ...);
// Writes count bytes into the active window as they stand, as win_printf
// writes its text: the cheap way for text that needs no formatting.
void win_put(const char* bytes, std::size_t count);
void win_print_centered(int row, TextAttr attr, const char* text);
void win_clear_eol();

int key_ready();
KeyCode key_wait();

int text_replace_char(char* text, char from, char to);
void text_trim_left(char* text);
void text_proper_case(char* text);
