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

// The border style of a window without a frame.
constexpr int kNoFrame = 5;

// Opens a window over the screen rectangle, framed in border style 0-4 or
// unframed (5), saving what lies beneath; it becomes active with its inside
// blank. Returns its handle, or 0 for a bad style or too small a rectangle.
WinHandle win_open(int top, int left, int bottom, int right, int border_style,
                   TextAttr border_attr, TextAttr text_attr);
// Makes the open window handle active; 0, or nonzero (nothing changed) when
// no open window has that handle.
int win_activate(WinHandle handle);
// The active window's handle, 0 when none is open.
WinHandle win_handle();
// Closes the top window and restores what lay beneath; 0, or 1 when none is open.
int win_close();
// Closes every window: the screen as before the first one was opened.
void win_close_all();
// The text attribute the active window was opened with.
TextAttr win_base_attr();
// Blanks the inside of the active window in attr, cursor at 0,0.
void win_clear(TextAttr attr);
// Sets the attribute of later output in the active window.
void win_set_attr(TextAttr attr);
// Moves the active window's cursor to 0-based row and col; 0, or 1 when the
// place is outside the window (the cursor stays).
int win_goto(int row, int col);
// The active window's cursor, 0,0 without a window.
void win_get_cursor(int* row, int* col);
// Prints printf-formatted text (at most 255 characters) at the cursor,
// wrapping at the right edge and scrolling at the bottom.
[[gnu::format(printf, 1, 2)]] void win_printf(const char* format, ...);
// Writes count bytes into the active window as they stand, as win_printf
// writes its text: the cheap way for text that needs no formatting.
void win_put(const char* bytes, std::size_t count);
// Prints text centred on row in attr, the cursor kept; nothing when it does not fit.
void win_print_centered(int row, TextAttr attr, const char* text);
// Blanks from the cursor to the window's right edge, the cursor kept.
void win_clear_eol();

// 1 when a local key waits, else 0.
int key_ready();
// Waits for the next local key and returns its code.
KeyCode key_wait();
