#include "console/chat.hpp"

#include <cstddef>

#include "console/caller_send.hpp"
#include "console/hotkey_hook.hpp"
#include "console/door_output.hpp"
#include "console/status_bar.hpp"
#include "console/wait.hpp"
#include "console/windows.hpp"
#include "console/caller_line.hpp"
#include "console/console_state.hpp"
#include "line/port.hpp"
#include "screen/key_codes.hpp"

namespace {

constexpr int kLastColumn = 78;  // a cursor past it wraps the line
constexpr std::size_t kWordMax = 79;
constexpr KeyCode kCallersBell = 7;  // a BEL byte from the line

enum class Side { caller, sysop };

// One chat: what was typed since the last line end, tab, wrap or caller's
// space, and who typed last.
struct Chat {
    char word[kWordMax + 1] = {};
    std::size_t length = 0;
    Side colour_side = Side::sysop;
    Side latest = Side::sysop;

    void append(char c) {
        if (length < kWordMax) {
            word[length++] = c;
            word[length] = '\0';
        }
    }
    void clear() {
        length = 0;
        word[0] = '\0';
    }
};

int cursor_column() {
    int row = 0, col = 0;
    win_get_cursor(&row, &col);
    return col;
}

void erase_one_back() {
    send_if_remote('\b');
    send_if_remote(' ');
    send_if_remote('\b');
    win_put("\b \b", 3);
}

// One pass's key: the caller's byte first, then a local key through the hot
// keys. Sets done at Alt-C and took when a key was taken at all.
KeyCode poll_chat_key(Chat& chat, bool& took, bool& done) {
    took = true;
    if (caller_byte_ready()) {
        chat.latest = Side::caller;
        return static_cast<KeyCode>(port_receive() & 0xFF);
    }
    if (key_ready()) {
        const KeyCode key = key_wait();
        done = (key == pc_key::alt_c);
        chat.latest = Side::sysop;
        return done ? 0 : hotkey_pass(key);
    }
    took = false;
    return 0;
}

void show_side_colour(Chat& chat) {
    if (chat.latest == chat.colour_side)
        return;
    if (chat.latest == Side::caller)
        door_color(Colour::cyan, Background::black, Bold::on, Blink::off);
    else
        door_color(Colour::green, Background::black, Bold::on, Blink::off);
    chat.colour_side = chat.latest;
}

void type_char(Chat& chat, KeyCode key) {
    const char c = static_cast<char>(key & 0xFF);
    send_if_remote(static_cast<std::uint8_t>(c));
    win_put(&c, 1);
    chat.append(c);
}

// The caller's line feed or vertical tab, or the sysop's Enter: a new line,
// and then the key itself as any character.
void new_line_then_type(Chat& chat, KeyCode key) {
    win_put("\n", 1);
    if (chat.latest == Side::sysop)
        send_if_remote('\n');
    send_if_remote('\r');
    chat.clear();
    type_char(chat, key);
}

void act_on_key(Chat& chat, KeyCode key) {
    switch (key) {
    case '\b': case '\x7f': case pc_key::backspace:
        if (cursor_column() != 0)
            erase_one_back();
        return;
    case '\t':
        win_put(" ", 1);
        send_if_remote(' ');
        chat.clear();
        return;
    case '\r':
        win_put("\n", 1);
        send_if_remote('\n');
        chat.clear();
        send_if_remote('\r');
        win_put("\r", 1);
        return;
    case '\n': case '\v': case pc_key::ctrl_enter: case pc_key::enter:
        new_line_then_type(chat, key);
        return;
    case kCallersBell:
        if (chat.latest == Side::caller) {
            send_if_remote(kCallersBell);  // the caller's own terminal rings, not the sysop's
            return;
        }
        type_char(chat, key);
        return;
    default:
        // A key whose character byte is 0 and that is no hot key (a function
        // key) types nothing.
        if ((key & 0xFF) != 0)
            type_char(chat, key);
    }
}

// A full word breaks the line where it stands; a word that reaches the last
// column moves to the start of the next line on both screens.
void wrap_check(Chat& chat, KeyCode key) {
    if (chat.length > kLastColumn) {
        main_print("\n");
        chat.clear();
    } else if (cursor_column() > kLastColumn) {
        for (std::size_t i = 0; i < chat.length; ++i)
            erase_one_back();
        main_print("\n");
        main_print(chat.word);
        chat.clear();
    } else if (key == ' ') {
        chat.clear();
    }
}

void chat_begin() {
    clear_both_screens();
    door_color(Colour::magenta, Background::black, Bold::on, Blink::off);
    main_print("\n\nChat mode initiated...\n\n");
    door_color(Colour::green, Background::black, Bold::on, Blink::off);
}

void chat_end() {
    door_color(Colour::magenta, Background::black, Bold::on, Blink::off);
    main_print("\n\nChat mode ended...\n\n");
    clear_both_screens();
    if (console_state.chat_repaint)
        console_state.chat_repaint();
    status_bar_show(StatusView::caller);
}

struct ChatRunning {
    ChatRunning() { console_state.chat_running = true, console_state.chat_leave = false; }
    ~ChatRunning() { console_state.chat_running = false; }
};

void chat_talk() {
    const ChatRunning running;
    chat_begin();
    Chat chat;
    while (!console_state.chat_leave) {
        bool took = false, done = false;
        const KeyCode key = poll_chat_key(chat, took, done);
        if (done)
            break;
        carrier_check();
        show_side_colour(chat);
        act_on_key(chat, key);
        wrap_check(chat, key);
        if (!took)
            door_wait();
    }
}

}  // namespace

void chat_set_repaint(void (*repaint)()) {
    console_state.chat_repaint = repaint;
}

// The sysop types to the caller until Alt-C; each side in its own colour.
// The chat's own output reads local keys as hot keys, so an Alt-C can come
// back here from inside the chat: it ends the chat rather than open another.
void chat_mode() {
    if (console_state.chat_running) {
        console_state.chat_leave = true;
        return;
    }
    chat_talk();
    chat_end();
}
