#include "console/caller_line.hpp"

#include "console/door_input.hpp"
#include "console/chat.hpp"
#include "console/hotkey_hook.hpp"
#include "console/status_bar.hpp"
#include "console/windows.hpp"
#include "line/line_driver.hpp"
#include "line/port.hpp"

bool local_mode = false;

bool caller_line_open(int com_port, std::int32_t baud) {
    line::line_signals_install();
    port_index = 0;
    local_mode = com_port == 0;
    if (local_mode)
        return true;
    if (port_init(static_cast<std::int16_t>(com_port - 1)) != 0)
        return false;
    port_set_baud(baud);
    return true;
}

const std::string& caller_line_open_advice() {
    return line::line_open_advice();
}

bool caller_line_owns_standard_io() {
    const line::LineDriver* driver = line::line_driver();
    return driver && driver->owns_standard_io();
}

void caller_line_drain() {
    port_drain_output();
}

void caller_line_close() {
    line::line_shutdown();
}

bool caller_present() {
    return local_mode || port_carrier();
}

void carrier_check() {
    if (!caller_present())
        carrier_lost();
}

void console_reset() {
    local_mode = false;
    last_minute_tick = 0;
    main_window = 0;
    status_window = 0;
    chat_set_repaint(nullptr);
    hotkey_hook_install(nullptr);
}
