/*
 * Passes local keys through one replaceable handler; with none installed, a key comes back
 * unchanged.
 */
#include "console/hotkey_hook.hpp"

#include "console/console_state.hpp"

void hotkey_hook_install(HotKeyHandler handler) {
    console_state.installed_hotkeys = handler;
}

KeyCode hotkey_pass(KeyCode key) {
    return console_state.installed_hotkeys ? console_state.installed_hotkeys(key) : key;
}
