// The sysop's terminal, described by ncursesw's terminfo: the cell model laid
// out for the terminal's size and drawn in Unicode and the PC's colours
// through a descriptor that never blocks; keys read as raw bytes and decoded
// with the US table.

#include "terminal/ncurses_terminal.hpp"

// curses.h names its SCREEN struct `screen`, as our namespace is called; the
// functions are C, so renaming the tag here changes nothing in the library.
#define screen ncurses_screen
#include <curses.h>
#include <term.h>
#undef screen
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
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

#include "common/crash_restore.hpp"
#include "screen/frame_render.hpp"
#include "screen/key_decoder.hpp"
#include "screen/screen_model.hpp"
#include "terminal/frame_writer.hpp"
#include "terminal/terminfo_caps.hpp"

namespace screen {
namespace {

constexpr std::chrono::microseconds kKeyboardFresh{1000};

// How long the rest of an escape sequence may take after its last byte.
constexpr int kEscapeWaitMs = 20;

constexpr std::chrono::seconds kNoticeTime{5};
// The way out may spend this long on a terminal that does not read: well
// inside the second in which a hang-up or a board's signal must end the door.
constexpr std::chrono::milliseconds kLeaveTime{500};

// The terminal's size as the kernel has it, else as terminfo says.
TerminalSize measured_size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        return {size.ws_row, size.ws_col};
    if (lines > 0 && columns > 0)
        return {lines, columns};
    return {};
}

class NcursesTerminal final : public LocalTerminal {
public:
    NcursesTerminal();
    ~NcursesTerminal() override { restore(); }

    void draw(const Cell (&cells)[kRows][kCols], Cursor cursor) override;
    bool poll_key(KeyCode& key) override;
    KeyCode wait_key() override;
    int input_fd() const override { return input_closed_ ? -1 : STDIN_FILENO; }
    const std::string& failure() const { return writer_.failure(); }
    void restore() override;
    bool show_closing(std::string_view text) override;
    void resized() override { size_ = measured_size(); }
    void beep() override {
        if (writer_.finish_pending())
            writer_.start("\a");
    }

private:
    void set_up_modes();
    bool notice_due(std::chrono::steady_clock::time_point now);
    bool read_input(int wait_ms);
    std::optional<KeyCode> take_key();

    FrameWriter writer_{STDOUT_FILENO};
    FrameRenderer renderer_{terminfo_caps()};
    TerminalSize size_ = measured_size();
    Grid shown_;               // what the terminal shows, when shown_valid_
    bool shown_valid_ = false;  // false: redraw all
    Grid want_;                 // the next frame's grid, its storage kept
    std::string bytes_;         // the next frame's bytes, likewise
    std::optional<std::chrono::steady_clock::time_point> notice_until_;
    std::chrono::steady_clock::time_point leave_by_{};
    termios saved_{};
    bool modes_set_ = false;
    bool restored_ = false;
    std::string input_;
    bool input_closed_ = false;
    std::chrono::steady_clock::time_point asked_at_{};
};

// A crash puts the console's colours back as the way out does for a
// terminal in an unknown state.
NcursesTerminal::NcursesTerminal() {
    set_up_modes();
    crash_restore_text(writer_.fd(), renderer_.leave_unknown());
}

// Raw keys, no echo, no signals from the keyboard, output as we write it.
void NcursesTerminal::set_up_modes() {
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0)
        return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    crash_restore_terminal(STDIN_FILENO, saved_);
    modes_set_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    if (!modes_set_)
        crash_restore_forget(STDIN_FILENO);
}

// The notice of a small terminal stands for the first five seconds the
// terminal is small, and only while it is.
bool NcursesTerminal::notice_due(std::chrono::steady_clock::time_point now) {
    if (!is_small(size_))
        return false;
    if (!notice_until_)
        notice_until_ = now + kNoticeTime;
    return now < *notice_until_;
}

// A frame that is still going out holds the next one back, and that one is
// dropped; a dropped frame, or bytes lost to a failed write, leave the
// terminal to be redrawn whole.
void NcursesTerminal::draw(const Cell (&cells)[kRows][kCols], Cursor cursor) {
    if (!writer_.open())
        return;
    if (!writer_.finish_pending()) {
        shown_valid_ = false;
        return;
    }
    if (writer_.take_loss())
        shown_valid_ = false;
    grid_fill(want_, cells, cursor, size_, notice_due(std::chrono::steady_clock::now()));
    bytes_.clear();
    renderer_.frame_into(bytes_, want_, shown_valid_ ? &shown_ : nullptr);
    asked_at_ = {};
    if (bytes_.empty())
        return;
    shown_valid_ = writer_.start(bytes_);
    if (shown_valid_)
        std::swap(shown_, want_);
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

// The last frame, the attributes back to normal and the cursor on a fresh
// line below the last text, then the terminal's own settings: all within a
// second of the start of the way out, whatever the terminal does.
void NcursesTerminal::restore() {
    if (restored_)
        return;
    restored_ = true;
    leave_by_ = std::chrono::steady_clock::now() + kLeaveTime;
    writer_.write_until(shown_valid_ ? renderer_.leave(shown_) : renderer_.leave_unknown(), leave_by_);
    crash_restore_forget(writer_.fd());
    if (modes_set_) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
        crash_restore_forget(STDIN_FILENO);
        modes_set_ = false;
    }
    shown_valid_ = false;
}

bool NcursesTerminal::show_closing(std::string_view text) {
    if (!writer_.open())
        return false;
    writer_.write_until(text, leave_by_);
    return true;
}

// The glyphs are written in the locale's encoding. With no locale set
// at all, take UTF-8, which every terminal of today speaks.
void choose_locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The library's program-wide state: the hooks that give the terminal back on
// every way out, set when the first backend opens.
struct WayOutHooks {
    bool hooked = false;
    std::terminate_handler previous_terminate = nullptr;
};
WayOutHooks way_out;

[[noreturn]] void restore_then_terminate() {
    screen_shutdown();
    if (way_out.previous_terminate)
        way_out.previous_terminate();
    std::abort();
}

// A return from main and std::exit run the atexit list; an exception that
// leaves main ends in std::terminate. Either way the terminal is given back.
void restore_on_every_way_out() {
    if (way_out.hooked)
        return;
    way_out.hooked = true;
    std::atexit(screen_shutdown);
    way_out.previous_terminate = std::set_terminate(restore_then_terminate);
}

}  // namespace

std::string terminal_open_default() {
    const char* term = std::getenv("TERM");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return "standard input and output are not a terminal";
    if (!term || !*term)
        return "TERM is not set";
    choose_locale();
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK)
        return std::string("TERM=") + term + " is unknown to terminfo";
    auto terminal = std::make_unique<NcursesTerminal>();
    std::string failure = terminal->failure();
    terminal_install(std::move(terminal));
    restore_on_every_way_out();
    return failure;
}

// An entry of the atexit list cannot be taken back; another one after a
// reset shuts down a headless screen, which does nothing.
void terminal_reset() {
    if (way_out.hooked)
        std::set_terminate(way_out.previous_terminate);
    way_out = {};
}

}  // namespace screen
