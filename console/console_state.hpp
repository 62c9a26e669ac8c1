#pragma once
// The console's program-wide state, all of it: local_mode, last_minute_tick,
// main_window and status_window (declared where they are used) are defined
// with it, and console_reset (caller_line.hpp) puts all of it back as at
// program start.

#include <memory>

#include "console/hotkey_hook.hpp"
#include "console/wait.hpp"

struct ConsoleState {
    void (*chat_repaint)() = nullptr;  // chat_set_repaint
    bool chat_running = false;
    bool chat_leave = false;  // an Alt-C read by the chat's own output
    HotKeyHandler installed_hotkeys = nullptr;
    void (*recorded_end)() = nullptr;  // carrier_lost_ends_normally
    Waiter* active_waiter = nullptr;  // nullptr: the tick waiter
    // The system's wait, made at its first use; it keeps its epoll and timer
    // from one wait to the next, and closes them when it goes.
    std::unique_ptr<Waiter> tick_waiter;
};

extern ConsoleState console_state;
