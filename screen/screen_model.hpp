#pragma once
// What tests, the backend and the wait see of the screen beyond the kit's calls.

#include <memory>
#include <string>
#include <string_view>

#include "screen/screen.hpp"

namespace screen {

// The cells as they stand now (row 0..24, col 0..79).
const Cell& cell_at(int row, int col);
// Where the hardware cursor stands: the active window's cursor on the screen.
Cursor screen_cursor();
// Text of one screen row as CP437 bytes, for tests and dumps.
std::string row_text(int row);

}  // namespace screen

namespace screen {

// The local terminal seam: the ncursesw backend in production (terminal/),
// a fake in tests, nothing (headless) when the program has no terminal.
class LocalTerminal {
public:
    virtual ~LocalTerminal() = default;
    // Draw the cells that changed since the last draw, and the cursor.
    virtual void draw(const Cell (&cells)[kRows][kCols], Cursor cursor) = 0;
    // Take a key that the terminal has sent, without blocking; false if none.
    // An incomplete escape sequence is completed or given up within a few ms.
    virtual bool poll_key(KeyCode& key) = 0;
    // Block until a key arrives.
    virtual KeyCode wait_key() = 0;
    // Descriptor that becomes readable when keys arrive; -1 when none.
    virtual int input_fd() const = 0;
    // Give the terminal back as it was found, the last drawing left visible.
    virtual void restore() = 0;
    // After restore: show text below the last drawing, in what is left of
    // the time the way out allows; false when this terminal takes no text.
    virtual bool show_closing(std::string_view) { return false; }
    // The terminal may have changed its size: measure it again and redraw
    // everything at the next draw.
    virtual void resized() {}
    // Sound the terminal's bell (a BEL written in a window).
    virtual void beep() {}
};

// Replace the backend; nullptr makes the console headless.
void terminal_install(std::unique_ptr<LocalTerminal> terminal);
// The installed backend, or nullptr while the console is headless.
LocalTerminal* terminal();
// Takes the installed backend out, as it is, to be wrapped in another one;
// the console is headless until a backend is installed again.
std::unique_ptr<LocalTerminal> terminal_take();
// Draw the model on the terminal (a flush point).
void screen_flush();
// Restore the terminal; safe to call more than once and on every way out.
void screen_shutdown();
// Draw, restore the terminal and show the closing text on it; true when it
// was shown, false when there is no terminal for it (the caller prints it).
bool screen_close(std::string_view closing_text);
// The sysop's terminal may have been resized (SIGWINCH).
void screen_resized();
// Back to the state before screen_init: blank model, no windows, handles
// counting from 1 again, headless. For tests.
void screen_reset();

}  // namespace screen
