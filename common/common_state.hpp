#pragma once
// The common layer's program-wide state, all of it: the installed clock and
// the crash-restore table, the system log's sink. common_reset puts it
// back as at program start.

#include <termios.h>

#include <cstddef>
#include <functional>
#include <string_view>

#include "common/reset_atomic.hpp"

class Clock;

constexpr std::size_t kCrashTextBytes = 32;

// A descriptor's settings that a crash signal puts back. A slot is taken
// while fd >= 0; the handler reads only published slots.
struct CrashSlot {
    ResetAtomic<int> fd{-1};
    bool has_terminal = false;
    termios terminal{};
    bool has_flags = false;
    int flags = 0;
    char text[kCrashTextBytes] = {};  // written after the settings
    std::size_t text_length = 0;
};

constexpr int kCrashSlots = 8;
// Room for a Unix socket's path (sockaddr_un's sun_path).
constexpr int kCrashPathSize = 108;

struct CommonState {
    Clock* active_clock = nullptr;  // nullptr: the system's clocks
    CrashSlot crash_slots[kCrashSlots];
    bool crash_handlers_installed = false;
    // A file a crash removes (the console socket), when crash_unlink_set.
    char crash_unlink_path[kCrashPathSize] = {};
    ResetAtomic<bool> crash_unlink_set{false};
    std::function<void(std::string_view)> system_log_sink;  // empty: the system log
};

extern CommonState common_state;

// Puts the common layer's state back as at program start; the crash handlers,
// once installed, stay with the process and are installed again alike.
void common_reset();
