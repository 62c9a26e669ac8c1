#include "console/door_output.hpp"

#include <cstring>
#include <optional>
#include <string_view>

#include "console/caller_line.hpp"
#include "console/caller_send.hpp"
#include "console/hotkey_hook.hpp"
#include "door/files/caller_info.hpp"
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

// The caller's byte taken during output: an abort key, or nothing (dropped).
std::optional<std::uint16_t> caller_abort_key(const char* abort_keys) {
    if (!abort_keys || !caller_byte_ready())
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

// Text as runs: the plain stretches between tabs and line feeds go to the
// caller and into the window whole; a tab is one space, a line feed CR LF.
void print_runs(const char* text, bool to_line) {
    const auto both = [to_line](std::string_view run) {
        if (to_line)
            port_send_run(run);
        win_put(run.data(), run.size());
    };
    const char* run = text;
    for (const char* c = text;; ++c) {
        if (*c != '\0' && *c != '\t' && *c != '\n')
            continue;
        both(std::string_view(run, static_cast<std::size_t>(c - run)));
        if (*c == '\0')
            return;
        both(*c == '\t' ? std::string_view(" ") : std::string_view("\r\n"));
        run = c + 1;
    }
}

// Text that can be stopped by a key goes out one character at a time, each
// after the caller's carrier and both keyboards have been asked.
std::uint16_t print_stoppable(const char* text, const char* abort_keys, WinHandle window) {
    for (const char* c = text; *c; ++c) {
        const bool carrier = carrier_check();
        std::optional<std::uint16_t> abort = caller_abort_key(abort_keys);
        if (!abort)
            abort = local_abort_key(abort_keys, window);
        if (abort) {
            port_purge_output();
            return *abort;
        }
        const char one[2] = {*c, '\0'};
        print_runs(one, carrier);
    }
    return 0;
}

// The start of a burst of output: one carrier decision, one look at the
// sysop's keyboard for a hot key. True when the burst goes to the line.
bool burst_begin(WinHandle window) {
    const bool carrier = carrier_check();
    local_abort_key(nullptr, window);
    return carrier;
}

}  // namespace

std::uint16_t door_print(const char* text, const char* abort_keys, WinHandle window) {
    const WinHandle noted = win_handle();
    if (win_activate(window) != 0)
        return 0;
    std::uint16_t stopped_by = 0;
    if (abort_keys)
        stopped_by = print_stoppable(text, abort_keys, window);
    else if (*text != '\0')
        print_runs(text, burst_begin(window));
    win_activate(noted);
    return stopped_by;
}

void door_sequence(const char* sequence, LocalEffect effect) {
    const WinHandle window = win_handle();
    if (burst_begin(window))
        port_send_run(sequence);
    switch (effect.kind) {
    case LocalEffect::none: break;
    case LocalEffect::cursor_to: win_goto(effect.row, effect.col); break;
    case LocalEffect::clear_window: win_clear(win_base_attr()); break;
    case LocalEffect::clear_to_line_end: win_clear_eol(); break;
    }
}

namespace {

// An escape sequence built without printf: a hunt sends dozens a second.
class Sequence {
public:
    Sequence& text(std::string_view part) {
        const std::size_t room = kRoom - length_;
        const std::size_t count = part.size() < room ? part.size() : room;
        std::memcpy(bytes_ + length_, part.data(), count);
        length_ += count;
        return *this;
    }
    Sequence& number(int value) {
        char digits[12];
        char* first = digits + sizeof digits;
        unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        do {
            *--first = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            *--first = '-';
        return text(std::string_view(first, static_cast<std::size_t>(digits + sizeof digits - first)));
    }
    const char* c_str() {
        bytes_[length_] = '\0';
        return bytes_;
    }
    std::string_view view() const { return std::string_view(bytes_, length_); }

private:
    static constexpr std::size_t kRoom = 31;  // and the terminating zero
    char bytes_[kRoom + 1];
    std::size_t length_ = 0;
};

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

}  // namespace

void door_color(Colour colour, Background background, Bold bold, Blink blink) {
    if (caller_info.ansi_off) {
        win_set_attr(text_attr(Colour::white, Background::black, Bold::off));
        return;
    }
    Sequence sequence;
    sequence.text("\x1b[0;").text(bold == Bold::on ? "1;" : "").text(blink == Blink::on ? "5;" : "");
    sequence.number(foreground_code(colour)).text(";").number(background_code(background)).text("m");
    send_run_if_carrier(sequence.view());
    win_set_attr(text_attr(colour, background, bold, blink));
}

// A row or column outside the window moves the caller's cursor alone.
void door_goto(int row, int col) {
    Sequence sequence;
    sequence.text("\x1b[").number(row).text(";").number(col).text("H");
    door_sequence(sequence.c_str(), {LocalEffect::cursor_to, row - 1, col - 1});
}
