/*
 * Builds one known starting state for a test: door_reset clears the program-wide state, then
 * installs fresh fakes, and the helpers read back what was sent or shown. A single static
 * DoorFakes keeps raw pointers to the line and terminal, whose ownership passes to the program
 * when they are installed.
 */
#include "tests/support/door_test.hpp"

#include <memory>

#include "common/common_state.hpp"
#include "console/caller_line.hpp"
#include "console/hotkeys.hpp"
#include "console/windows.hpp"
#include "door/files/caller_info.hpp"
#include "line/line_driver.hpp"
#include "terminal/ncurses_terminal.hpp"

namespace test {

DoorFakes& fakes() {
    static DoorFakes instance;
    return instance;
}

DoorFakes& door_reset() {
    DoorFakes& f = fakes();
    common_reset();
    door_files_reset();
    console_reset();
    hotkeys_install();
    screen::screen_reset();
    screen::terminal_reset();
    screen_init();
    line::line_reset();
    auto line = std::make_unique<FakeLine>();
    // Taken before the move, which leaves the unique_ptr empty.
    f.line = line.get();
    line::line_install(std::move(line));
    auto terminal = std::make_unique<FakeTerminal>();
    f.terminal = terminal.get();
    screen::terminal_install(std::move(terminal));
    f.clock.set_ms(kStartMs);
    f.clock.step_wall_at(0, 0);
    clock_install(&f.clock);
    f.waiter.reset(kStartMs + kWaitLimitMs);
    wait_install(&f.waiter);
    return f;
}

FakeLine* fake_line() {
    return dynamic_cast<FakeLine*>(line::line_driver());
}

FakeTerminal* fake_terminal() {
    return dynamic_cast<FakeTerminal*>(screen::terminal());
}

void open_door_windows() {
    door_windows_open();
}

std::string caller_bytes() {
    FakeLine* line = fake_line();
    return line ? line->sent : std::string();
}

std::string screen_row(int row) {
    std::string text = screen::row_text(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace test
