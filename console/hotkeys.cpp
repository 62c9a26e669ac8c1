#include "console/hotkeys.hpp"

#include "console/chat.hpp"
#include "console/hotkey_hook.hpp"
#include "console/status_bar.hpp"
#include "door/files/caller_info.hpp"
#include "screen/key_codes.hpp"

namespace {

struct HotKey {
    KeyCode key;
    bool chat;        // opens the chat instead of drawing a view
    int minutes;      // added to minutes_left before the status bar is drawn
    StatusView view;  // drawn after that
};

constexpr HotKey kHotKeys[] = {
    {pc_key::alt_c, true, 0, StatusView::caller},
    {pc_key::home, false, 0, StatusView::key_help},
    {pc_key::up, false, +1, StatusView::caller},
    {pc_key::down, false, -1, StatusView::caller},
    {pc_key::insert, false, 0, StatusView::caller},
    {pc_key::del, false, 0, StatusView::program},
};

}  // namespace

// The sysop's special keys act here, wherever local keys are read; the line's
// bytes never come this way.
std::uint16_t door_hotkey(std::uint16_t key) {
    for (const HotKey& hot : kHotKeys) {
        if (hot.key != key)
            continue;
        if (hot.chat) {
            chat_mode();
            return 0;
        }
        minutes_change(hot.minutes, MinuteCause::sysop);
        status_bar_show(hot.view);
        return 0;
    }
    return key;
}

void hotkeys_install() {
    hotkey_hook_install(door_hotkey);
}
