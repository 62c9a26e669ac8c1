// The screen-file display on any file, with stop and pause keys from either
// keyboard, on the fakes of the line, the sysop's terminal and the clock.
//
// Input: a flags byte, a count (0-3) and that many bytes the caller types, a
// count (0-3) and that many local keys (an index each into kLocalKeys), then
// the screen file itself.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/caller_line.hpp"
#include "console/show_file.hpp"
#include "console/windows.hpp"
#include "door/files/caller_info.hpp"
#include "fuzz/fuzz_files.hpp"
#include "line/port.hpp"
#include "screen/key_codes.hpp"
#include "screen/screen_model.hpp"
#include "tests/support/door_test.hpp"

namespace {

constexpr std::uint8_t kAnsiOff = 1, kLocalMode = 2, kNoCarrier = 4;
constexpr int kWindowShift = 3;  // two bits: main, status, a small one, none

// Stop and pause keys of the S and P keys, and two that are neither.
constexpr KeyCode kKeyX = 0x2D78;
constexpr KeyCode kLocalKeys[] = {pc_key::upper_s, pc_key::lower_s, pc_key::upper_p,
                                  pc_key::lower_p, kKeyX, pc_key::enter};
constexpr std::int64_t kHourMs = 3600 * 1000;

struct Scenario {
    std::uint8_t flags = 0;
    std::string line_keys;
    std::string local_keys;  // indexes into kLocalKeys
    std::string file;
};

bool take_counted(std::string_view& input, std::string& taken) {
    if (input.empty())
        return false;
    const std::size_t count = std::min<std::size_t>(static_cast<std::uint8_t>(input[0]) % 4, input.size() - 1);
    taken = input.substr(1, count);
    input.remove_prefix(1 + count);
    return true;
}

bool parse(std::string_view input, Scenario& s) {
    if (input.empty())
        return false;
    s.flags = static_cast<std::uint8_t>(input[0]);
    input.remove_prefix(1);
    if (!take_counted(input, s.line_keys) || !take_counted(input, s.local_keys))
        return false;
    s.file = input;
    return true;
}

KeyCode local_key(char index) {
    return kLocalKeys[static_cast<std::uint8_t>(index) % std::size(kLocalKeys)];
}

// Keys typed before the display begins; later, a key an hour apart for each
// pause that could wait for the sysop, and a hang-up that ends any wait for
// the caller, so that no pause waits for ever.
void script_keys(const Scenario& s, test::DoorFakes& f) {
    for (char key : s.local_keys)
        f.terminal->press(local_key(key));
    for (std::size_t i = 1; i <= s.local_keys.size() + s.line_keys.size() + 1; ++i)
        f.terminal->press_at(test::kStartMs + static_cast<std::int64_t>(i) * kHourMs, kKeyX);
    f.line->type(s.line_keys);
    f.line->set_carrier(!(s.flags & kNoCarrier));
    f.line->drop_carrier_at(test::kStartMs + 20 * kHourMs);
}

// The window to render into, and the screen rows and columns it covers.
struct Target {
    WinHandle window;
    int top, left, bottom, right;
};

Target target_for(std::uint8_t flags) {
    switch ((flags >> kWindowShift) & 3) {
        case 0: return {main_window, 0, 0, 22, 79};
        case 1: return {status_window, 23, 0, 24, 79};
        case 2: return {win_open(5, 10, 15, 70, 1, 0x1F, 0x1E), 5, 10, 15, 70};
        default: return {9, 0, 0, 22, 79};  // no such window: the active one
    }
}

bool outside(const Target& t, int row, int col) {
    return row < t.top || row > t.bottom || col < t.left || col > t.right;
}

using Cells = std::vector<screen::Cell>;

Cells cells_outside(const Target& t) {
    Cells cells;
    for (int row = 0; row < screen::kRows; ++row)
        for (int col = 0; col < screen::kCols; ++col)
            if (outside(t, row, col))
                cells.push_back(screen::cell_at(row, col));
    return cells;
}

void set_up(const Scenario& s, test::DoorFakes& f) {
    test::open_door_windows();
    caller_info.ansi_off = (s.flags & kAnsiOff) ? 1 : 0;
    script_keys(s, f);
    if (s.flags & kLocalMode) {
        local_mode = 1;
        line::line_install(nullptr);  // a local run opens no line
    }
}

// What the caller receives of a whole file with ANSI: every byte up to a
// Ctrl-Z as text mode reads it, each line feed as CR LF.
std::string whole_file_as_sent(const std::string& file) {
    std::string sent;
    for (std::size_t i = 0; i < file.size() && file[i] != 26; ++i) {
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
            continue;
        if (file[i] == '\n')
            sent += '\r';
        sent += file[i];
    }
    return sent;
}

bool keys_may_stop_or_pause(const Scenario& s) {
    for (char key : s.line_keys)
        if (std::string_view("SsPp").find(key) != std::string_view::npos)
            return true;
    for (char key : s.local_keys)
        if (local_key(key) != kKeyX && local_key(key) != pc_key::enter)
            return true;
    return false;
}

void check_sent(const Scenario& s) {
    const std::string sent = test::caller_bytes();
    const bool remote = !(s.flags & (kLocalMode | kNoCarrier));
    if (!remote) {
        FUZZ_CHECK(sent.empty());
    } else if (s.flags & kAnsiOff) {
        // No sequence reaches the caller; a cursor move becomes its blanks.
        FUZZ_CHECK(sent.find('\x1b') == std::string::npos);
        FUZZ_CHECK(sent.size() <= 82 * s.file.size());
    } else {
        const std::string whole = whole_file_as_sent(s.file);
        if (keys_may_stop_or_pause(s))
            FUZZ_CHECK(whole.compare(0, sent.size(), sent) == 0);
        else
            FUZZ_CHECK(sent == whole);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Scenario s;
    if (!parse({reinterpret_cast<const char*>(data), size}, s))
        return 0;
    const std::string path = fuzz::write_file("Brakmor.Tmp", reinterpret_cast<const std::uint8_t*>(s.file.data()),
                                              s.file.size());
    test::DoorFakes& f = test::door_reset();
    set_up(s, f);
    const Target target = target_for(s.flags);
    const WinHandle active = win_handle();
    const Cells around = cells_outside(target);
    FUZZ_CHECK(door_show_file(path.c_str(), target.window) == 0);
    FUZZ_CHECK(win_handle() == active);
    // The file draws inside its window only.
    FUZZ_CHECK(cells_outside(target) == around);
    const screen::Cursor cursor = screen::screen_cursor();
    FUZZ_CHECK(cursor.row >= 0 && cursor.row < screen::kRows && cursor.col >= 0 && cursor.col < screen::kCols);
    check_sent(s);
    return 0;
}
