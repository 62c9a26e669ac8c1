/*
 * Feeds bytes to a libvterm terminal and reads its screen back as cells in PC colours or as text.
 * Output goes in through feed and keys through press and type; what the emulator sends in return
 * passes through on_output to the Answer given at construction. Reading is layered: cell converts
 * one libvterm cell, row_glyphs blanks what cannot be seen, row_text turns that into UTF-8, and
 * the searches and whole-screen texts are built from those rows. No row is cached here, so each
 * read asks the emulator again.
 */
#include "tests/e2e/terminal_screen.hpp"

#include <vterm.h>

#include <array>
#include <climits>
#include <cstdio>
#include <utility>

#include "common/cp437.hpp"

namespace e2e {
namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the PC's (black, blue, green, cyan, red, magenta, brown, white).
constexpr std::array<int, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kDefaultFg = 7;
constexpr int kDefaultBg = 0;

// The table reorders the low three bits, and the bright bit, 8, is carried over. Bright red, ANSI
// 9, gives 4 from entry 1 and so becomes 12.
int ansi_index_to_pc(int index) {
    return kAnsiToPc[index & 7] | (index & 8);
}

// The squared distance is enough for comparing, and its largest value, 3 * 255 * 255 = 195075,
// fits an int. Both colours must already be RGB, because the fields are read without a check.
int distance(const VTermColor& a, const VTermColor& b) {
    const int dr = a.rgb.red - b.rgb.red;
    const int dg = a.rgb.green - b.rgb.green;
    const int db = a.rgb.blue - b.rgb.blue;
    return dr * dr + dg * dg + db * db;
}

void on_output(const char* bytes, size_t len, void* user) {
    auto* answer = static_cast<TerminalScreen::Answer*>(user);
    (*answer)(std::string_view(bytes, len));
}

}  // namespace

// libvterm is handed the address of answer_, so the object must stay where it is; this is why
// copying is deleted.
TerminalScreen::TerminalScreen(int rows, int cols, Answer answer)
    : rows_(rows), cols_(cols), answer_(std::move(answer)), vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    // The screen and the state belong to vt_ and go with it in vterm_free, so they are not freed
    // separately.
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    // ncurses switches to the alternate screen; the normal one must survive.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, on_output, &answer_);
}

TerminalScreen::~TerminalScreen() {
    vterm_free(vt_);
}

void TerminalScreen::feed(std::string_view utf8) {
    vterm_input_write(vt_, utf8.data(), utf8.size());
}

// libvterm chooses the bytes by the mode the program has set: Up is ESC [ A normally and ESC O A
// in application cursor mode.
void TerminalScreen::press(SysopKey key) {
    switch (key) {
    case SysopKey::alt_c: vterm_keyboard_unichar(vt_, 'c', VTERM_MOD_ALT); break;
    case SysopKey::home: vterm_keyboard_key(vt_, VTERM_KEY_HOME, VTERM_MOD_NONE); break;
    case SysopKey::up: vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE); break;
    case SysopKey::down: vterm_keyboard_key(vt_, VTERM_KEY_DOWN, VTERM_MOD_NONE); break;
    case SysopKey::insert: vterm_keyboard_key(vt_, VTERM_KEY_INS, VTERM_MOD_NONE); break;
    case SysopKey::del: vterm_keyboard_key(vt_, VTERM_KEY_DEL, VTERM_MOD_NONE); break;
    case SysopKey::enter: vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE); break;
    case SysopKey::backspace: vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE); break;
    }
}

// Each byte is sent as one character, so UTF-8 text would come out as several wrong ones.
void TerminalScreen::type(std::string_view ascii) {
    for (unsigned char c : ascii)
        vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE);
}

// The PC colour nearest to a vterm colour, indexed or RGB.
int TerminalScreen::pc_colour(const void* vterm_colour, bool foreground) const {
    // Works on a copy, since the conversion to RGB below overwrites its argument.
    VTermColor colour = *static_cast<const VTermColor*>(vterm_colour);
    // The defaults are tested first, because such a colour also carries an ordinary value that the
    // steps below would match.
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour))
        return kDefaultFg;
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return kDefaultBg;
    // Indexes from 16 up have no direct PC number and go through the nearest match.
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16)
        return ansi_index_to_pc(colour.indexed.idx);
    vterm_state_convert_color_to_rgb(state_, &colour);
    int best = 0;
    int best_distance = INT_MAX;
    for (int index = 0; index < 16; ++index) {
        VTermColor entry;
        vterm_state_get_palette_color(state_, index, &entry);
        vterm_state_convert_color_to_rgb(state_, &entry);
        // The strict comparison keeps the lowest palette index on a tie.
        if (distance(entry, colour) < best_distance) {
            best_distance = distance(entry, colour);
            best = ansi_index_to_pc(index);
        }
    }
    return best;
}

SeenCell TerminalScreen::cell(int row, int col) const {
    VTermScreenCell vc{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &vc);
    SeenCell seen;
    // An empty cell holds 0 and reads as a space. Only the first code point is kept, so combining
    // marks are dropped.
    seen.ch = vc.chars[0] == 0 ? U' ' : static_cast<char32_t>(vc.chars[0]);
    seen.glyph = seen.ch == U' ' ? ' ' : unicode_to_cp437(seen.ch);
    seen.fg = pc_colour(&vc.fg, true);
    seen.bg = pc_colour(&vc.bg, false);
    // The swap follows the conversion, so that each default colour is resolved for its own side
    // first.
    if (vc.attrs.reverse)
        std::swap(seen.fg, seen.bg);
    seen.bold = vc.attrs.bold;
    seen.blink = vc.attrs.blink;
    return seen;
}

CursorPos TerminalScreen::cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    return {pos.row, pos.col};
}

std::u32string TerminalScreen::row_glyphs(int row) const {
    std::u32string glyphs;
    for (int col = 0; col < cols_; ++col) {
        const SeenCell seen = cell(row, col);
        glyphs += seen.visible() ? seen.ch : U' ';
    }
    return glyphs;
}

std::string TerminalScreen::row_text(int row) const {
    std::string text;
    for (char32_t ch : row_glyphs(row))
        utf8_append(text, ch);
    return text;
}

std::string TerminalScreen::text() const {
    std::string all;
    for (int row = 0; row < rows_; ++row) {
        std::string line = row_text(row);
        // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        all += line;
        all += '\n';
    }
    return all;
}

std::string TerminalScreen::flowing_text() const {
    std::string all;
    for (int row = 0; row < rows_; ++row)
        all += row_text(row);
    return all;
}

bool TerminalScreen::shows(std::string_view utf8) const {
    return find(utf8).row >= 0;
}

// Searches row by row from the top and returns the first match; text that wraps onto the next row
// is not found.
CursorPos TerminalScreen::find(std::string_view utf8) const {
    for (int row = 0; row < rows_; ++row) {
        const std::string line = row_text(row);
        const auto at = line.find(utf8);
        if (at == std::string::npos)
            continue;
        // The column counts code points before the match, not bytes.
        int col = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. In "░▒X" the X is
        // at byte 6 but in column 2.
        for (std::size_t i = 0; i < at; ++i)
            col += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        return {row, col};
    }
    return {-1, -1};
}

std::string numbered_text(const TerminalScreen& screen, std::string_view title) {
    std::string out = "--- " + std::string(title) + " ---\n";
    for (int row = 0; row < screen.rows(); ++row) {
        std::string line = screen.row_text(row);
        line.erase(line.find_last_not_of(' ') + 1);
        char number[16];
        // Row numbers start at 0, as in cell and find.
        std::snprintf(number, sizeof number, "%2d|", row);
        out += number + line + '\n';
    }
    return out;
}

}  // namespace e2e
