#pragma once
// The one way from the console's output and input to the sysop's hot keys.
//
// Output (door_print), the poll of every prompt (door_poll_key) and the chat
// hand each local key to hotkey_pass, which calls the hot keys that the
// start-up installs. So these files call nothing above them, while at run
// time the recursion stays: a hot key read during output may open a chat,
// the chat prints through door_print, and a key read there passes through
// the hot keys again (an Alt-C there ends the chat instead of opening another).
// The interrupted output or wait carries on when the hot key returns.

#include "screen/screen.hpp"

// What a local key passes through: 0 for a hot key acted on, else the key.
using HotKeyHandler = KeyCode (*)(KeyCode key);

// Makes handler the one that every local key passes through; nullptr: none.
void hotkey_hook_install(HotKeyHandler handler);
// Passes a local key through the installed hot keys: 0 when one acted on
// it, the key itself otherwise and while none is installed.
KeyCode hotkey_pass(KeyCode key);
