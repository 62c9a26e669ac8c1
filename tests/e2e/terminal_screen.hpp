#pragma once
// A terminal as a person sees it: libvterm renders the bytes, and each cell
// reads back as a glyph with its PC colours.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace e2e {

// One cell: the glyph, its code page 437 byte and its colours as PC colour
// numbers (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 white, plus 8 for the bright ones).
struct SeenCell {
    char32_t ch = U' ';
    int glyph = ' ';  // code page 437 byte; -1 when the glyph has none
    int fg = 7;       // 0-15 as the terminal's colour index says
    int bg = 0;       // 0-15
    bool bold = false;
    bool blink = false;

    // The PC attribute byte the cell shows: bold brightens the foreground.
    int attr() const { return ((bold ? fg | 8 : fg) & 15) | ((bg & 7) << 4) | (blink ? 0x80 : 0); }
    bool blank() const { return ch == U' '; }
    // Text in its own background colour (the door's way of erasing) is not seen.
    bool visible() const { return !blank() && (attr() & 0x0F) != ((attr() >> 4) & 0x07); }
};

struct CursorPos {
    int row = 0;
    int col = 0;
};

// Keys the sysop presses, sent as an xterm sends them in its current mode.
enum class SysopKey { alt_c, home, up, down, insert, del, enter, backspace };

class TerminalScreen {
public:
    using Answer = std::function<void(std::string_view)>;

    // answer receives what the terminal sends back: replies and keys.
    TerminalScreen(int rows, int cols, Answer answer);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    void feed(std::string_view utf8);
    void press(SysopKey key);
    void type(std::string_view ascii);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    SeenCell cell(int row, int col) const;
    CursorPos cursor() const;
    // What a person reads on a row (UTF-8, trailing blanks kept): a glyph
    // drawn in its background colour reads as a blank.
    std::string row_text(int row) const;
    // The same, one code point a column, for reading by column.
    std::u32string row_glyphs(int row) const;
    std::string text() const;             // every row, trailing blanks cut
    // Every row in full, one after the other: a line that wrapped reads whole.
    std::string flowing_text() const;
    bool shows(std::string_view utf8) const;
    // Row and column where the text starts, row -1 when it is nowhere.
    CursorPos find(std::string_view utf8) const;

private:
    int pc_colour(const void* vterm_colour, bool foreground) const;

    int rows_;
    int cols_;
    Answer answer_;
    VTerm* vt_;
    VTermScreen* screen_;
    VTermState* state_;
};

// Text of a screen with row numbers, for failure messages.
std::string numbered_text(const TerminalScreen& screen, std::string_view title);

}  // namespace e2e
