#include "console/show_file.hpp"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "console/caller_send.hpp"
#include "console/wait.hpp"
#include "common/text.hpp"
#include "door/files/caller_info.hpp"
#include "door/files/dos_file.hpp"
#include "console/caller_line.hpp"
#include "line/port.hpp"
#include "screen/colours.hpp"
#include "screen/key_codes.hpp"
#include "screen/screen_model.hpp"

namespace {

constexpr int kEsc = 27;


constexpr KeyCode kStopKeys[] = {'S', 's', pc_key::upper_s, pc_key::lower_s};
constexpr KeyCode kPauseKeys[] = {'P', 'p', pc_key::upper_p, pc_key::lower_p};

// The sequence buffer holds 20 bytes with its terminating zero. Once it is
// full, further bytes of the sequence are dropped until its final letter,
// which always finds room, so a sequence never runs past the buffer.
constexpr std::size_t kSequenceBuffer = 20;
constexpr std::size_t kRoomBeforeFinal = kSequenceBuffer - 2;

// State of one display: the open sequence and the colours it builds.
struct AnsiRenderer {
    bool in_sequence = false;
    char sequence[kSequenceBuffer] = {};
    std::size_t length = 0;
    bool bold = false;
    bool blink = false;
    // Light grey on black until a file's colour parameters say otherwise.
    TextAttr foreground = 7;
    TextAttr background = 0;
};

bool is_final(int b) {
    return b == 'm' || b == 'C' || b == 'J';
}

bool is_one_of(const KeyCode (&keys)[4], KeyCode key) {
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// A number as atoi reads it, but clamped instead of overflowing.
int read_number(const char* text) {
    const long n = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
}

void append_to_sequence(AnsiRenderer& r, int b) {
    if (r.length < kRoomBeforeFinal || is_final(b)) {
        r.sequence[r.length++] = static_cast<char>(b);
        r.sequence[r.length] = '\0';
    }
}

// Blanks the first count characters (no further than the text's end), drops
// the leading blanks and reads the number that follows.
int next_number(char* text, std::size_t count) {
    for (std::size_t i = 0; i < count && text[i] != '\0'; ++i)
        text[i] = ' ';
    text_trim_left(text);
    return read_number(text);
}

// The attribute bits of the colour at ANSI index as the text's colour; bold
// makes it bright, except black, which stays black.
TextAttr foreground_bits(int index, bool bold) {
    const Colour pc = colour::from_ansi_index(index);
    const auto bits = static_cast<TextAttr>(pc);
    return (bold && pc != Colour::black) ? static_cast<TextAttr>(bits | 8) : bits;
}

// Parameter 0 turns bold and blink off and goes back to light grey on black
// (attribute 7), as an ANSI terminal's default rendition does.
void apply_parameter(AnsiRenderer& r, int n) {
    if (n == 0) {
        r.bold = r.blink = false;
        r.foreground = 7;
        r.background = 0;
    } else if (n == 1) {
        r.bold = true;
    } else if (n == 5 || n == 6) {
        r.blink = true;
    } else if (n >= 30 && n <= 37) {
        r.foreground = foreground_bits(n - 30, r.bold);
    } else if (n >= 40 && n <= 47) {
        r.background = static_cast<TextAttr>(colour::behind(colour::from_ansi_index(n - 40)));
    }
}

// Parameters act from left to right; a number and its separator are consumed
// together, and the final letter keeps the last number in the loop.
void apply_colour(AnsiRenderer& r) {
    char* text = r.sequence;
    int n = next_number(text, 2);
    while (std::strlen(text) >= 2) {
        apply_parameter(r, n);
        n = next_number(text, n > 9 ? 3 : 2);
    }
    win_set_attr(static_cast<TextAttr>(r.foreground | r.background | (r.blink ? 128 : 0)));
}

// Without ANSI the caller's cursor is moved by blanks; the count is kept
// within the screen's width, as far as any terminal moves it.
void cursor_forward(AnsiRenderer& r) {
    const int n = next_number(r.sequence, 2);
    int row = 0, col = 0;
    win_get_cursor(&row, &col);
    const long target = static_cast<long>(col) + n;
    if (target >= INT_MIN && target <= INT_MAX)
        win_goto(row, static_cast<int>(target));
    if (caller_info.ansi_off)
        for (int i = 0; i < std::min(n, 80); ++i)
            send_if_remote(' ');
}

void end_sequence(AnsiRenderer& r) {
    r.in_sequence = false;
    r.length = 0;
    r.sequence[0] = '\0';
}

// One byte of the file to the caller as it stands, and through the renderer
// onto the local window.
void render_byte(AnsiRenderer& r, int b) {
    if (b == kEsc)
        r.in_sequence = true;
    if (r.in_sequence) {
        append_to_sequence(r, b);
        if (b == 'm')
            apply_colour(r);
        else if (b == 'J')
            win_clear(win_base_attr());
        else if (b == 'C')
            cursor_forward(r);
    }
    if (b == '\n') {
        send_if_remote('\r');
        win_put("\r", 1);
    }
    // Without ANSI the sequences are withheld from the caller.
    if (!(r.in_sequence && caller_info.ansi_off))
        send_if_remote(static_cast<std::uint8_t>(b));
    if (!r.in_sequence) {
        const char c = static_cast<char>(b);
        win_put(&c, 1);
    }
    if (r.in_sequence && is_final(b))
        end_sequence(r);
}

// A local run's pause waits through the door's wait, so that a hang-up, a
// board's signal or the sysop's interrupt ends it at once. Headless, no key
// will come and key_wait answers at once.
void local_key_wait() {
    while (screen::terminal() && !key_ready())
        door_wait();
    key_wait();
}

// A pause lasts until the caller's next byte on a remote line, or the next
// local key in a local run. A hang-up ends the driver's wait, and the
// display goes on.
void pause_display() {
    door_pause_ms(0);  // both screens show what came before the pause
    if (port_carrier() && !local_mode)
        port_receive();
    else if (local_mode)
        local_key_wait();
}

// Polls both keyboards after a byte; false when a stop key ends the display.
// Local keys are read here directly: hot keys do not act during a file.
bool poll_display_keys() {
    KeyCode key = 0;
    if (caller_byte_ready())
        key = static_cast<KeyCode>(port_receive() & 0xFF);
    else if (key_ready())
        key = key_wait();
    else
        return true;
    if (is_one_of(kStopKeys, key))
        return false;
    if (is_one_of(kPauseKeys, key))
        pause_display();
    return true;
}

}  // namespace

std::uint16_t door_show_file(const char* path, WinHandle window) {
    dos::TextReader file{path, true};
    if (!file.is_open())
        return 1;
    const WinHandle noted = win_handle();
    win_activate(window);
    AnsiRenderer renderer;
    for (int b = file.read_byte(); b >= 0; b = file.read_byte()) {
        render_byte(renderer, b);
        if (!poll_display_keys())
            break;
    }
    win_activate(noted);
    return 0;
}
