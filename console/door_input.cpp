#include "console/door_input.hpp"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/caller_send.hpp"
#include "console/hotkey_hook.hpp"
#include "console/status_bar.hpp"
#include "console/wait.hpp"
#include "door/files/caller_info.hpp"
#include "common/clock.hpp"
#include "common/text.hpp"
#include "console/caller_line.hpp"
#include "line/port.hpp"

namespace {

// The seconds since the last minute charged, as a wrapping 32-bit difference.
std::int32_t seconds_since_last_charge(std::int32_t now, std::int32_t charged) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(charged));
}

// Whatever the machine's uptime, a minute is due when none has been charged.
bool minute_due(std::int32_t now) {
    return !last_minute_tick || seconds_since_last_charge(now, *last_minute_tick) > 60;
}

// What ends a prompt's wait besides a key: an idle minute, charged after the
// prompt's first wait, that leaves minutes_left below fewest_minutes.
struct PromptClose {
    std::int32_t fewest_minutes = INT32_MIN;  // the least: nothing closes it
    bool waited = false;
};

bool charge_closes(PromptClose& close) {
    return minute_due_charge() && close.waited && caller_info.minutes_left < close.fewest_minutes;
}

// Waits for a key, charging idle minutes; hot keys act and the wait goes on.
// Empty when the charge closes the prompt.
std::optional<std::uint16_t> wait_for_key(PromptClose& close) {
    for (;;) {
        if (charge_closes(close))
            return std::nullopt;
        if (const std::uint16_t key = door_poll_key())
            return key;
        door_wait();
        close.waited = true;
    }
}

void apply_mode(char* text, std::size_t last, InputMode mode) {
    if (mode == InputMode::upper)
        text[last] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[last])));
    else if (mode == InputMode::lower)
        text[last] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[last])));
    else if (mode == InputMode::proper)
        text_proper_case(text);
}

// Where door_input stands: the text's length and its own idea of the cursor.
struct InputState {
    char* text;
    std::size_t length;
    int row;
    int col;
};

void erase_last(InputState& in) {
    if (in.length == 0)
        return;
    in.text[--in.length] = '\0';
    --in.col;
    win_goto(in.row, in.col);
    win_put(" ", 1);
    send_if_carrier('\b');
}

void echo_char(InputState& in, std::uint16_t key, InputMode mode) {
    const char echo = (mode == InputMode::hidden) ? '#' : static_cast<char>(key & 0xFF);
    send_if_carrier(static_cast<std::uint8_t>(echo));
    win_put(&echo, 1);
    ++in.length;
    ++in.col;
}

// Stores, edits and echoes one key; false at the carriage return that ends
// the input, which stays out of the text.
bool take_key(InputState& in, std::uint16_t key, InputMode mode) {
    in.text[in.length] = static_cast<char>(key & 0xFF);
    in.text[in.length + 1] = '\0';
    apply_mode(in.text, in.length, mode);
    const char stored = in.text[in.length];
    if (stored == '\r' || stored == '\b' || stored == '\x7f')
        in.text[in.length] = '\0';
    if (stored == '\r')
        return false;
    if (stored == '\b' || stored == '\x7f')
        erase_last(in);
    else
        echo_char(in, key, mode);
    return true;
}

// door_input's loop; false when the prompt closed before its Enter or its
// last character.
bool input_until_closed(InputState& in, std::uint16_t max_length, InputMode mode, PromptClose& close) {
    while (in.length < max_length) {
        const std::optional<std::uint16_t> key = wait_for_key(close);
        if (!key)
            return false;
        // A local key whose character byte is 0 and that is no hot key (a
        // function key) is ignored, so the text stays within max_length and
        // zero-terminated.
        if ((*key & 0xFF) == 0)
            continue;
        if (!take_key(in, *key, mode))
            break;
        win_goto(in.row, in.col);
    }
    return true;
}

bool input_in_window(char* buffer, std::uint16_t max_length, InputMode mode, WinHandle window,
                     PromptClose close) {
    const WinHandle noted = win_handle();
    win_activate(window);
    buffer[0] = '\0';
    InputState in{buffer, 0, 0, 0};
    win_get_cursor(&in.row, &in.col);
    const bool taken = input_until_closed(in, max_length, mode, close);
    win_activate(noted);
    return taken;
}

}  // namespace

bool minute_due_charge() {
    if (!minute_due(monotonic_seconds()))
        return false;
    minutes_change(-1, MinuteCause::idle);
    status_bar_show(StatusView::caller);
    last_minute_tick = monotonic_seconds();
    return true;
}

// The poll order of every input loop: the caller's byte first, then a local
// key through the hot keys, then the carrier.
std::uint16_t door_poll_key() {
    if (caller_byte_ready())
        return static_cast<std::uint16_t>(port_receive() & 0xFF);
    if (key_ready())
        return hotkey_pass(key_wait());
    carrier_check();
    return 0;
}

int door_input(char* buffer, std::uint16_t max_length, InputMode mode, WinHandle window) {
    input_in_window(buffer, max_length, mode, window, PromptClose{});
    return 0;
}

bool door_input_or_closed(char* buffer, std::uint16_t max_length, InputMode mode, WinHandle window,
                          std::int32_t fewest_minutes) {
    return input_in_window(buffer, max_length, mode, window, PromptClose{fewest_minutes});
}
