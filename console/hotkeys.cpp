#include "console/door_input.hpp"
#include "console/status_bar.hpp"
#include "door/caller_info.hpp"
#include "screen/key_codes.hpp"

namespace {

constexpr int kChat = 0;  // in place of a status-bar kind: the chat

struct HotKey {
    KeyCode key;
    int minutes;  // added to minutes_left before the status bar is drawn
    int action;   // status-bar kind to draw, or kChat
};

constexpr HotKey kHotKeys[] = {
    {pc_key::alt_c, 0, kChat},
    {pc_key::home, 0, 3},     // key help
    {pc_key::up, +1, 1},
    {pc_key::down, -1, 1},
    {pc_key::insert, 0, 1},   // the caller's particulars
    {pc_key::del, 0, 2},      // program information
};

}  // namespace

// The sysop's special keys act here, wherever local keys are read; the line's
// bytes never come this way.
std::uint16_t door_hotkey(std::uint16_t key) {
    for (const HotKey& hot : kHotKeys) {
        if (hot.key != key)
            continue;
        if (hot.action == kChat) {
            chat_mode();
            return 0;
        }
        caller_info.minutes_left += hot.minutes;
        status_bar_show(hot.action);
        return 0;
    }
    return key;
}
