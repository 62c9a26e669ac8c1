#include "common/crash_restore.hpp"

#include <fcntl.h>
#include <signal.h>

#include <atomic>

namespace {

constexpr int kSlots = 8;
constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// A slot is taken while fd >= 0; the handler reads only published slots.
struct Slot {
    std::atomic<int> fd{-1};
    bool has_terminal = false;
    termios terminal{};
    bool has_flags = false;
    int flags = 0;
};

Slot slots[kSlots];

Slot* slot_for(int fd) {
    for (Slot& slot : slots)
        if (slot.fd.load() == fd)
            return &slot;
    for (Slot& slot : slots) {
        int free = -1;
        if (slot.fd.compare_exchange_strong(free, -2)) {
            slot.has_terminal = slot.has_flags = false;
            return &slot;
        }
    }
    return nullptr;
}

// Entries are filled while the slot is held at -2, then published.
template <typename Fill>
void remember(int fd, Fill fill) {
    if (fd < 0)
        return;
    Slot* slot = slot_for(fd);
    if (!slot)
        return;
    slot->fd.store(-2);
    fill(*slot);
    slot->fd.store(fd);
}

extern "C" void on_crash_signal(int signal) {
    crash_restore_now();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

}  // namespace

void crash_restore_terminal(int fd, const termios& settings) {
    remember(fd, [&](Slot& slot) {
        slot.terminal = settings;
        slot.has_terminal = true;
    });
}

void crash_restore_flags(int fd, int flags) {
    remember(fd, [&](Slot& slot) {
        slot.flags = flags;
        slot.has_flags = true;
    });
}

void crash_restore_forget(int fd) {
    for (Slot& slot : slots) {
        int held = fd;
        slot.fd.compare_exchange_strong(held, -1);
    }
}

void crash_restore_now() {
    for (Slot& slot : slots) {
        const int fd = slot.fd.load();
        if (fd < 0)
            continue;
        if (slot.has_terminal)
            ::tcsetattr(fd, TCSANOW, &slot.terminal);
        if (slot.has_flags)
            ::fcntl(fd, F_SETFL, slot.flags);
    }
}

void crash_restore_install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = on_crash_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : kCrashSignals)
        ::sigaction(signal, &action, nullptr);
}
