#include "console/hotkey_hook.hpp"

namespace {

HotKeyHandler installed_hotkeys = nullptr;

}  // namespace

void hotkey_hook_install(HotKeyHandler handler) {
    installed_hotkeys = handler;
}

KeyCode hotkey_pass(KeyCode key) {
    return installed_hotkeys ? installed_hotkeys(key) : key;
}
