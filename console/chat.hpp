#pragma once
// The sysop's chat with the caller, opened by Alt-C.

// Lets the sysop and the caller type to each other until the sysop's next
// Alt-C; then repaints both screens. An Alt-C during a chat ends that chat.
void chat_mode();
// Sets what the end of a chat repaints in the main window (the game screen);
// the door sets it at start-up, so that console/ needs nothing above it.
void chat_set_repaint(void (*repaint)());
