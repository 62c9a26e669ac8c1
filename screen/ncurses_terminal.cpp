// The sysop's terminal through ncursesw: the cell model drawn in Unicode and
// the PC's colours, keys read as raw bytes and decoded with the US table.

// curses.h names its SCREEN struct `screen`, as our namespace is called; the
// functions are C, so renaming the tag here changes nothing in the library.
#define screen ncurses_screen
#include <curses.h>
#include <term.h>
#undef screen
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "common/cp437.hpp"
#include "screen/key_decoder.hpp"
#include "screen/screen_model.hpp"

namespace screen {
namespace {

constexpr std::chrono::microseconds kKeyboardFresh{1000};

// How long the rest of an escape sequence may take after its last byte.
constexpr int kEscapeWaitMs = 20;

// PC colour number (blue 1, green 2, cyan 3, red 4...) to the curses colour.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class Palette { none, eight, sixteen };

class NcursesTerminal final : public LocalTerminal {
public:
    explicit NcursesTerminal(SCREEN* screen) : screen_(screen) { set_up_modes(); }
    ~NcursesTerminal() override { restore(); }

    void draw(const Cell (&cells)[kRows][kCols], Cursor cursor) override;
    bool poll_key(KeyCode& key) override;
    KeyCode wait_key() override;
    int input_fd() const override { return input_closed_ ? -1 : STDIN_FILENO; }
    void restore() override;
    void beep() override { ::beep(); }

private:
    void set_up_modes();
    void set_up_colours();
    void put_cell(int row, int col, Cell cell);
    int rows_in_use() const;
    bool read_input(int wait_ms);
    std::optional<KeyCode> take_key();

    SCREEN* screen_;
    Palette palette_ = Palette::none;
    Cell shown_[kRows][kCols];
    bool shown_valid_ = false;
    std::string input_;
    bool input_closed_ = false;
    std::chrono::steady_clock::time_point asked_at_{};
};

// The alternate screen would take the program's last screen away at the end:
// ncurses has switched to it inside newterm, so switch back at once (after
// ncurses has written its own output, since putp goes through stdio), empty
// both strings so that endwin leaves the normal screen as it stands, and have
// the next refresh clear the normal screen, which ncurses takes for blank.
void stay_on_normal_screen() {
    char* enter = tigetstr("smcup");
    char* leave = tigetstr("rmcup");
    const auto present = [](char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1); };
    if (present(enter) && present(leave)) {
        refresh();
        putp(leave);
        std::fflush(stdout);
        clearok(curscr, TRUE);
    }
    if (present(enter))
        enter[0] = '\0';
    if (present(leave))
        leave[0] = '\0';
}

void NcursesTerminal::set_up_modes() {
    stay_on_normal_screen();
    raw();
    noecho();
    nonl();
    curs_set(1);
    set_up_colours();
}

void NcursesTerminal::set_up_colours() {
    if (!has_colors() || start_color() == ERR || COLOR_PAIRS < 64)
        return;
    // Pair 0 is black on black, so that 64 pairs are enough for eight colours.
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    palette_ = (COLORS >= 16 && COLOR_PAIRS >= 128) ? Palette::sixteen : Palette::eight;
    const int foregrounds = palette_ == Palette::sixteen ? 16 : 8;
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < foregrounds; ++fg)
            if (bg * foregrounds + fg != 0)
                init_pair(static_cast<short>(bg * foregrounds + fg),
                          static_cast<short>(kCursesColour[fg & 7] + (fg & 8)), kCursesColour[bg]);
}

void NcursesTerminal::put_cell(int row, int col, Cell cell) {
    const int fg = cell.attr & 0x0F;
    const int bg = (cell.attr >> 4) & 0x07;
    attr_t style = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
    short pair = 0;
    if (palette_ == Palette::sixteen) {
        pair = static_cast<short>(bg * 16 + fg);
    } else {
        pair = palette_ == Palette::eight ? static_cast<short>(bg * 8 + (fg & 7)) : 0;
        if (fg & 8)
            style |= A_BOLD;
    }
    const wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.glyph)), L'\0'};
    cchar_t shown;
    setcchar(&shown, glyph, style, pair, nullptr);
    mvadd_wch(row, col, &shown);
}

// Only the cells that changed since the last draw go to the terminal.
void NcursesTerminal::draw(const Cell (&cells)[kRows][kCols], Cursor cursor) {
    if (!screen_)
        return;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            if (!shown_valid_ || !(cells[row][col] == shown_[row][col])) {
                put_cell(row, col, cells[row][col]);
                shown_[row][col] = cells[row][col];
            }
    shown_valid_ = true;
    asked_at_ = {};
    move(cursor.row, cursor.col);
    refresh();
}

// The rows down to the last one that shows a glyph or a background colour.
int NcursesTerminal::rows_in_use() const {
    for (int row = kRows - 1; row >= 0; --row)
        for (const Cell& cell : shown_[row])
            if (cell.glyph != ' ' || (cell.attr & 0x70) != 0)
                return row + 1 < kRows ? row + 1 : row;
    return 0;
}

// Read what the terminal has sent, waiting up to wait_ms (-1: for ever) for
// it; false when nothing came. End of input or an error closes the input.
bool NcursesTerminal::read_input(int wait_ms) {
    if (input_closed_)
        return false;
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (::poll(&ready, 1, wait_ms) <= 0)
        return false;
    char bytes[64];
    const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
        input_.append(bytes, static_cast<std::size_t>(count));
        return true;
    }
    if (count == 0 || (errno != EINTR && errno != EAGAIN))
        input_closed_ = true;
    return false;
}

// The first key in what has been read, waiting briefly for the rest of an
// escape sequence; bytes that make no key are dropped.
std::optional<KeyCode> NcursesTerminal::take_key() {
    while (!input_.empty()) {
        Decoded decoded = decode_key(input_);
        while (decoded.result == DecodeResult::need_more && read_input(kEscapeWaitMs))
            decoded = decode_key(input_);
        if (decoded.result == DecodeResult::need_more)
            decoded = decode_key_timed_out(input_);
        input_.erase(0, decoded.consumed);
        if (decoded.result == DecodeResult::complete)
            return decoded.key;
    }
    return std::nullopt;
}

// Output asks for a key before every character; a keyboard asked less than
// a millisecond ago, with nothing in it, is not asked again until then or
// until the next drawing, which comes before every wait.
bool NcursesTerminal::poll_key(KeyCode& key) {
    const auto now = std::chrono::steady_clock::now();
    if (input_.empty() && now - asked_at_ < kKeyboardFresh)
        return false;
    asked_at_ = now;
    read_input(0);
    const std::optional<KeyCode> taken = take_key();
    if (taken)
        key = *taken;
    return taken.has_value();
}

// A terminal whose input has ended sends no more keys: 0, as headless.
KeyCode NcursesTerminal::wait_key() {
    for (;;) {
        if (const std::optional<KeyCode> taken = take_key())
            return *taken;
        read_input(-1);
        if (input_closed_)
            return 0;
    }
}

// endwin leaves the cursor on the bottom row, where the next line printed
// would scroll the screen the program leaves behind; put it below what the
// last drawing shows instead.
void NcursesTerminal::restore() {
    if (!screen_)
        return;
    endwin();
    if (cursor_address) {
        putp(tiparm(cursor_address, rows_in_use(), 0));
        std::fflush(stdout);
    }
    delscreen(screen_);
    screen_ = nullptr;
}

// ncursesw writes the glyphs in the locale's encoding. With no locale set
// at all, take UTF-8, which every terminal of today speaks.
void choose_locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

std::terminate_handler previous_terminate = nullptr;

[[noreturn]] void restore_then_terminate() {
    screen_shutdown();
    if (previous_terminate)
        previous_terminate();
    std::abort();
}

// A return from main and std::exit run the atexit list; an exception that
// leaves main ends in std::terminate. Either way the terminal is given back.
void restore_on_every_way_out() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    std::atexit(screen_shutdown);
    previous_terminate = std::set_terminate(restore_then_terminate);
}

}  // namespace

void terminal_open_default() {
    const char* term = std::getenv("TERM");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || !term || !*term)
        return;
    choose_locale();
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen)
        return;
    terminal_install(std::make_unique<NcursesTerminal>(screen));
    restore_on_every_way_out();
}

}  // namespace screen
