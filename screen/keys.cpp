// The local keyboard, read through the installed terminal.

#include "screen/kit_state.hpp"

int key_ready() {
    screen::LocalTerminal* t = screen::terminal();
    if (!screen::kit.key_waiting && t)
        screen::kit.key_waiting = t->poll_key(screen::kit.waiting_key);
    return screen::kit.key_waiting ? 1 : 0;
}

// Headless, no key will ever come: key_wait answers 0 at once instead of
// blocking the program for ever.
KeyCode key_wait() {
    if (key_ready()) {
        screen::kit.key_waiting = false;
        return screen::kit.waiting_key;
    }
    screen::LocalTerminal* t = screen::terminal();
    if (!t)
        return 0;
    screen::screen_flush();
    return t->wait_key();
}
