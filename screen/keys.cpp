// The local keyboard, read through the installed terminal.

#include "screen/kit_state.hpp"

namespace screen {
namespace {
// A key that key_ready took from the terminal, kept for key_wait.
KeyCode waiting_key = 0;
bool key_waiting = false;
}  // namespace

void keys_reset() {
    waiting_key = 0;
    key_waiting = false;
}

}  // namespace screen

int key_ready() {
    screen::LocalTerminal* t = screen::terminal();
    if (!screen::key_waiting && t)
        screen::key_waiting = t->poll_key(screen::waiting_key);
    return screen::key_waiting ? 1 : 0;
}

// Headless, no key will ever come: key_wait answers 0 at once instead of
// blocking the program for ever.
KeyCode key_wait() {
    if (key_ready()) {
        screen::key_waiting = false;
        return screen::waiting_key;
    }
    screen::LocalTerminal* t = screen::terminal();
    if (!t)
        return 0;
    screen::screen_flush();
    return t->wait_key();
}
