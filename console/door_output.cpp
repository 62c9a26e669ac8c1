#include "console/door_output.hpp"

#include <cstdio>
#include <optional>

#include "console/caller_send.hpp"
#include "console/hotkey_hook.hpp"
#include "console/status_bar.hpp"
#include "door/files/caller_info.hpp"
#include "console/caller_line.hpp"
#include "line/port.hpp"

namespace {

// The abort-key test compares one byte, and the list's terminating zero
// counts as a member: a zero low byte stops output whenever a list is given.
bool is_abort_key(const char* abort_keys, unsigned byte) {
    const char* key = abort_keys;
    do {
        if (static_cast<unsigned char>(*key) == (byte & 0xFF))
            return true;
    } while (*key++ != '\0');
    return false;
}

// Tab is one space; a line feed goes out as CR LF on both sides.
void write_char(char c) {
    send_text_char(c);
    if (c == '\t')
        c = ' ';
    if (c == '\n')
        win_printf("\r");
    win_printf("%c", c);
}

// The caller's byte taken during output: an abort key, or nothing (dropped).
std::optional<std::uint16_t> caller_abort_key(const char* abort_keys) {
    if (!abort_keys || local_mode || !port_data_ready())
        return std::nullopt;
    const int byte = port_receive() & 0xFF;
    if (is_abort_key(abort_keys, byte))
        return static_cast<std::uint16_t>(byte);
    return std::nullopt;
}

// A local key during output acts as a hot key; else it is an abort key or
// lost. A hot key may draw elsewhere (a chat), so the output window is made
// active again after it.
std::optional<std::uint16_t> local_abort_key(const char* abort_keys, WinHandle window) {
    if (!key_ready())
        return std::nullopt;
    const std::uint16_t key = hotkey_pass(key_wait());
    win_activate(window);
    if (abort_keys && is_abort_key(abort_keys, key))
        return key;
    return std::nullopt;
}

}  // namespace

std::uint16_t door_print(const char* text, const char* abort_keys, WinHandle window) {
    const WinHandle noted = win_handle();
    if (win_activate(window) != 0)
        return 0;
    for (const char* c = text; *c; ++c) {
        if (!port_carrier() && !local_mode)
            carrier_lost();
        std::optional<std::uint16_t> abort = caller_abort_key(abort_keys);
        if (!abort)
            abort = local_abort_key(abort_keys, window);
        if (abort) {
            port_purge_output();
            win_activate(noted);
            return *abort;
        }
        write_char(*c);
    }
    win_activate(noted);
    return 0;
}

namespace {

// A colour that is none of the eight shows as white on the caller's side.
int foreground_code(Colour colour) {
    return colour::is_known(colour) ? 30 + colour::ansi_index(colour) : 37;
}

// A background value that is no colour number times 16 shows as black.
int background_code(Background background) {
    const int value = static_cast<int>(background);
    const bool known = value < 128 && value % 16 == 0;
    return known ? 40 + colour::ansi_index(static_cast<Colour>(value / 16)) : 40;
}

void send_sequence(const char* sequence) {
    for (const char* c = sequence; *c; ++c)
        send_if_carrier(static_cast<std::uint8_t>(*c));
}

}  // namespace

void door_color(Colour colour, Background background, Bold bold, Blink blink) {
    if (caller_info.ansi_off) {
        win_set_attr(text_attr(Colour::white, Background::black, Bold::off));
        return;
    }
    char sequence[32];
    std::snprintf(sequence, sizeof sequence, "\x1b[0;%s%s%d;%dm", bold == Bold::on ? "1;" : "",
                  blink == Blink::on ? "5;" : "", foreground_code(colour), background_code(background));
    send_sequence(sequence);
    win_set_attr(text_attr(colour, background, bold, blink));
}

// The sequence is echoed into a scratch window that is closed at once, so
// the local screen keeps no trace of it.
void door_goto(int row, int col) {
    const WinHandle noted = win_handle();
    char sequence[32];
    std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, col);
    const WinHandle scratch = win_open(0, 0, 1, 0, 5, 0, 0);
    if (scratch != 0) {
        door_print(sequence, nullptr, scratch);
        win_close();
    } else {
        send_sequence(sequence);  // no window to hide the echo in: the caller alone
    }
    win_activate(noted);
    win_goto(row - 1, col - 1);
}
