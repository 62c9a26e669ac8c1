#include "terminal/terminfo_caps.hpp"

// curses.h names its SCREEN struct `screen`, as our namespace is called; the
// functions are C, so renaming the tag here changes nothing in the library.
#define screen ncurses_screen
#include <curses.h>
#include <term.h>
#undef screen

#include <climits>
#include <cwchar>

#include "common/cp437.hpp"

namespace screen {
namespace {

bool present(const char* cap) {
    return cap != nullptr && cap != reinterpret_cast<const char*>(-1);
}

std::string string_of(const char* cap) {
    return present(cap) ? std::string(cap) : std::string();
}

// The glyph in the locale's encoding, or '?' where the locale has none.
std::string encoded(std::uint8_t byte) {
    const wchar_t wide = static_cast<wchar_t>(cp437_to_unicode(byte));
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(bytes, wide, &state);
    if (n == static_cast<std::size_t>(-1))
        return "?";
    return std::string(bytes, n);
}

void read_palette(TerminalCaps& caps) {
    if (max_colors < 8 || !present(set_a_foreground) || !present(set_a_background))
        return;
    caps.palette = max_colors >= 16 ? Palette::sixteen : Palette::eight;
    for (std::size_t index = 0; index < caps.foreground.size(); ++index)
        caps.foreground[index] = string_of(tiparm(set_a_foreground, static_cast<int>(index)));
    for (std::size_t index = 0; index < caps.background.size(); ++index)
        caps.background[index] = string_of(tiparm(set_a_background, static_cast<int>(index)));
}

enum class Glyphs { locale, utf8, ascii };

std::string glyph_for(std::uint8_t byte, Glyphs glyphs) {
    const char32_t unicode = cp437_to_unicode(byte);
    std::string text;
    if (glyphs == Glyphs::locale)
        text = encoded(byte);
    else if (glyphs == Glyphs::utf8)
        utf8_append(text, unicode);
    else
        text.assign(1, unicode < 0x80 ? static_cast<char>(unicode) : '?');
    return text;
}

// The capabilities of the terminal set up now.
TerminalCaps current_caps(Glyphs glyphs) {
    TerminalCaps caps;
    caps.exit_attributes = string_of(exit_attribute_mode);
    caps.blink = string_of(enter_blink_mode);
    caps.bold = string_of(enter_bold_mode);
    caps.clear = string_of(clear_screen);
    read_palette(caps);
    // This terminal's own string, kept, so that another terminal set up
    // later changes nothing here; the row and column go in at each move.
    if (present(cursor_address))
        caps.cursor_to = [address = std::string(cursor_address)](std::string& out, int row, int col) {
            if (const char* move = tiparm(address.c_str(), row, col))
                out += move;
        };
    caps.last_cell_scrolls = auto_right_margin && !eat_newline_glitch;
    for (std::size_t byte = 0; byte < caps.glyphs.size(); ++byte)
        caps.glyphs[byte] = glyph_for(static_cast<std::uint8_t>(byte), glyphs);
    return caps;
}

}  // namespace

TerminalCaps terminfo_caps() {
    return current_caps(Glyphs::locale);
}

std::optional<TerminalCaps> terminfo_caps_for(const std::string& term, bool utf8) {
    TERMINAL* const before = cur_term;
    int error = 0;
    if (setupterm(term.c_str(), -1, &error) != OK) {
        set_curterm(before);
        return std::nullopt;
    }
    TERMINAL* const other = cur_term;
    TerminalCaps caps = current_caps(utf8 ? Glyphs::utf8 : Glyphs::ascii);
    set_curterm(before);
    del_curterm(other);
    return caps;
}

}  // namespace screen
