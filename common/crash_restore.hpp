#pragma once
// What a crash must give back before the program dies: the settings of the
// terminals it borrowed and the file status flags of descriptors it shares
// with the board or the shell. The list is read by a signal handler, so
// entries are plain values in a fixed table.

#include <termios.h>

#include <string_view>

// Remember a terminal's settings as they were before the program changed them.
void crash_restore_terminal(int fd, const termios& settings);
// Remember a descriptor's file status flags as they were before the change.
void crash_restore_flags(int fd, int flags);
// Remember the bytes that put a terminal's colours back to normal (the first
// 32 of them), written to fd after its settings.
void crash_restore_text(int fd, std::string_view text);
// The terminal or descriptor has been given back: nothing left to restore.
void crash_restore_forget(int fd);
// Remove the file at path on a crash too (one at a time; a longer path is
// not taken); forget it once it has been removed on the normal way out.
void crash_restore_unlink(const char* path);
void crash_restore_unlink_forget();
// Puts back everything remembered; async-signal-safe.
void crash_restore_now();
// On every signal whose default action ends the program and that is neither
// handled nor ignored when this is called (the crashes, SIGSYS, SIGTRAP,
// SIGPWR, the real-time signals...): restore, then let the signal take its
// default action. Once per process, after the program's own handlers.
void crash_restore_install();
