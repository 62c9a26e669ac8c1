#pragma once

// The status bar's views; any other number shows the caller's particulars.
enum class StatusView : int { caller = 1, program = 2, key_help = 3 };

// Redraws the status window in view, leaving the active window as it was;
// the result of making that window active again, -1 with no status window.
int status_bar_show(StatusView view);
[[noreturn]] void carrier_lost();
void chat_mode();
// What the end of a chat repaints in the main window (the game screen); the
// door sets it at start-up, so that console/ needs nothing above it.
void chat_set_repaint(void (*repaint)());
