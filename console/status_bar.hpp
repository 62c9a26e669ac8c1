#pragma once

int status_bar_show(int kind);  // 1 caller, 2 program, 3 key help
[[noreturn]] void carrier_lost();
void chat_mode();
// What the end of a chat repaints in the main window (the game screen); the
// door sets it at start-up, so that console/ needs nothing above it.
void chat_set_repaint(void (*repaint)());
