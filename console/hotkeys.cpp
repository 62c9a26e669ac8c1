#include "console/door_input.hpp"
#include "console/status_bar.hpp"
#include "door/files/caller_info.hpp"

namespace {

constexpr int kChat = 0;  // in place of a status-bar kind: the chat

struct HotKey {
    KeyCode key;
    int minutes;  // added to minutes_left before the status bar is drawn
    int action;   // status-bar kind to draw, or kChat
};

constexpr HotKey kHotKeys[] = {
    {0x2E00, 0, kChat},  // Alt-C
    {0x4700, 0, 3},      // Home: key help
    {0x4800, +1, 1},     // Up arrow
    {0x5000, -1, 1},     // Down arrow
    {0x5200, 0, 1},      // Insert: the caller's particulars
    {0x5300, 0, 2},      // Delete: program information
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
        minutes_change(hot.minutes, MinuteCause::sysop);
        status_bar_show(hot.action);
        return 0;
    }
    return key;
}
