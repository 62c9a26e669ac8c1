#include "console/caller_line.hpp"

#include <utility>

#include "console/door_input.hpp"
#include "console/chat.hpp"
#include "console/hotkey_hook.hpp"
#include "console/status_bar.hpp"
#include "console/windows.hpp"
#include "line/line_driver.hpp"
#include "line/port.hpp"

namespace {

// The handed line installed, unless the port's own setting is given or the
// handle is no line; false when the port's setting is to be opened instead.
bool handed_line_install(int index, const HandedLine& handed) {
    if (handed.comm_type < 0 || line::line_setting_given(index))
        return false;
    auto line = line::line_open_handed(handed.comm_type, handed.handle);
    if (!line)
        return false;
    port_select(static_cast<std::int16_t>(index));
    line::line_install(std::move(line));
    return true;
}

}  // namespace

bool caller_line_open(int com_port, std::int32_t baud, const HandedLine& handed) {
    line::line_signals_install();
    port_select(0);
    local_mode = com_port == 0;
    if (local_mode)
        return true;
    const int index = com_port - 1;
    if (!handed_line_install(index, handed) && port_init(static_cast<std::int16_t>(index)) != 0)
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

bool carrier_check() {
    const bool carrier = port_carrier() != 0;
    if (!carrier && !local_mode)
        carrier_lost();
    return carrier;
}

bool caller_byte_ready() {
    if (local_mode)
        return false;
    const std::uint16_t status = port_status();
    return (status & kStatusCarrier) && (status & kStatusDataReady);
}
