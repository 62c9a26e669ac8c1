#include "tests/support/door_test.hpp"

#include <memory>

#include "console/door_input.hpp"
#include "console/status_bar.hpp"
#include "console/windows.hpp"
#include "door/caller_info.hpp"
#include "door/config.hpp"
#include "line/port.hpp"

namespace test {

DoorFakes& fakes() {
    static DoorFakes instance;
    return instance;
}

DoorFakes& door_reset() {
    DoorFakes& f = fakes();
    caller_info = CallerInfo{};
    game_settings = GameSettings{};
    port_index = 0;
    local_mode = 0;
    last_minute_tick = 0;
    main_window = 0;
    status_window = 0;
    chat_set_repaint(nullptr);
    screen::screen_reset();
    screen_init();
    line::line_install(nullptr);
    auto line = std::make_unique<FakeLine>();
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
    main_window = win_open(0, 0, 22, 79, 5, 7, 7);
    status_window = win_open(23, 0, 24, 79, 5, 0x4F, 0x4F);
    win_activate(main_window);
}

std::string caller_bytes() {
    FakeLine* line = fake_line();
    return line ? line->sent : std::string();
}

std::string screen_row(int row) {
    std::string text = screen::row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace test
