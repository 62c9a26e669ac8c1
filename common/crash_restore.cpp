/*
 * Keeps a fixed table of what to put back, which normal code fills and a signal handler reads. A
 * slot's fd is its state: -1 is free, -2 is being filled, and 0 or more is published for the
 * handler. The crash_restore_* setters go through remember, which makes these moves, and
 * crash_restore_now walks the published slots. The path to unlink is guarded the same way by its
 * own flag.
 */
#include "common/crash_restore.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "common/common_state.hpp"
#include "common/signal_defaults.hpp"

namespace {

// The descriptor's own slot comes first, so that terminal, flags and text gather in one entry.
// Otherwise a free slot is claimed by moving it from -1 to -2; a full table gives nullptr and the
// entry is dropped.
CrashSlot* slot_for(int fd) {
    for (CrashSlot& slot : common_state.crash_slots)
        if (slot.fd.load() == fd)
            return &slot;
    for (CrashSlot& slot : common_state.crash_slots) {
        int free = -1;
        if (slot.fd.compare_exchange_strong(free, -2)) {
            // crash_restore_forget only frees the fd, so a former owner's settings may still be
            // here.
            slot.has_terminal = slot.has_flags = false;
            slot.text_length = 0;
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
    CrashSlot* slot = slot_for(fd);
    if (!slot)
        return;
    // An already published slot is withdrawn while it changes, or a crash now would restore
    // half-written settings.
    slot->fd.store(-2);
    fill(*slot);
    slot->fd.store(fd);
}

// The crashes proper, taken whoever handles them by now (a sanitizer's
// runtime does), so that every crash gives the terminals back.
constexpr int kCrashes[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// A signal that would end the program: a crash, or any other that the
// program neither handles nor ignores by now and so has no use for.
bool is_crash_signal(int signal) {
    if (signal == SIGKILL || !signal_ends_process(signal))
        return false;
    for (int crash : kCrashes)
        if (signal == crash)
            return true;
    // sa_handler is meaningful only without SA_SIGINFO. A number whose action cannot be queried is
    // left out.
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL;
}

// The signal is blocked while its handler runs, so the raised one stays pending until the return
// and then meets the default action.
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
    remember(fd, [&](CrashSlot& slot) {
        slot.terminal = settings;
        slot.has_terminal = true;
    });
}

void crash_restore_flags(int fd, int flags) {
    remember(fd, [&](CrashSlot& slot) {
        slot.flags = flags;
        slot.has_flags = true;
    });
}

void crash_restore_text(int fd, std::string_view text) {
    remember(fd, [&](CrashSlot& slot) {
        slot.text_length = text.copy(slot.text, sizeof slot.text);
    });
}

void crash_restore_forget(int fd) {
    for (CrashSlot& slot : common_state.crash_slots) {
        // A failed exchange writes the slot's value into its first argument, so a copy is used and
        // fd stays intact for the next slot.
        int held = fd;
        slot.fd.compare_exchange_strong(held, -1);
    }
}

void crash_restore_unlink(const char* path) {
    // Cleared before the copy, so a crash midway cannot unlink a half-written path. A path that is
    // too long also leaves the former one forgotten.
    common_state.crash_unlink_set.store(false);
    if (std::strlen(path) >= sizeof common_state.crash_unlink_path)
        return;
    std::strcpy(common_state.crash_unlink_path, path);
    common_state.crash_unlink_set.store(true);
}

void crash_restore_unlink_forget() {
    common_state.crash_unlink_set.store(false);
}

void crash_restore_now() {
    // The exchange lets only one call remove the file.
    if (common_state.crash_unlink_set.exchange(false))
        ::unlink(common_state.crash_unlink_path);
    for (CrashSlot& slot : common_state.crash_slots) {
        const int fd = slot.fd.load();
        if (fd < 0)
            continue;
        if (slot.has_terminal)
            ::tcsetattr(fd, TCSANOW, &slot.terminal);
        if (slot.has_flags)
            ::fcntl(fd, F_SETFL, slot.flags);
        if (slot.text_length > 0) {
            [[maybe_unused]] const ssize_t n = ::write(fd, slot.text, slot.text_length);
        }
    }
}

void crash_restore_install() {
    if (common_state.crash_handlers_installed)
        return;
    common_state.crash_handlers_installed = true;
    struct sigaction action {};
    action.sa_handler = on_crash_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal = 1; signal <= SIGRTMAX; ++signal)
        if (is_crash_signal(signal))
            ::sigaction(signal, &action, nullptr);
}
