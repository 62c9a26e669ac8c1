#include "console/caller_line.hpp"

#include <memory>
#include <utility>

#include "console/door_input.hpp"
#include "console/chat.hpp"
#include "console/hotkey_hook.hpp"
#include "console/status_bar.hpp"
#include "console/windows.hpp"
#include "line/line_driver.hpp"
#include "line/port.hpp"

namespace {

bool line_install_as(int index, std::unique_ptr<line::LineDriver> line) {
    if (!line)
        return false;
    port_select(static_cast<std::int16_t>(index));
    line::line_install(std::move(line));
    return true;
}

enum class Handed { installed, not_the_line, refused };

// The handed line installed, unless the handle is no line or, for a serial
// handle, the port's own setting is given (not_the_line: the port's setting
// is to be opened instead). A board's socket is the caller's own connection,
// which no board-wide BRAKMOR_COM1 can replace.
Handed handed_line_install(int index, const HandedLine& handed) {
    if (handed.comm_type < 0)
        return Handed::not_the_line;
    if (handed.comm_type != line::kCommTypeSocket && line::line_setting_given(index))
        return Handed::not_the_line;
    line::HandedLineOpen opened = line::line_open_handed(handed.comm_type, handed.handle);
    if (opened.refused)
        return Handed::refused;
    return line_install_as(index, std::move(opened.line)) ? Handed::installed : Handed::not_the_line;
}

// The drop file's line: none for COM0 (a local run), else the handed one or
// the port's setting.
bool drop_file_line_open(int com_port, const HandedLine& handed) {
    local_mode = com_port == 0;
    if (local_mode)
        return true;
    const int index = com_port - 1;
    switch (handed_line_install(index, handed)) {
    case Handed::installed:
        return true;
    case Handed::refused:
        return false;
    case Handed::not_the_line:
        break;
    }
    return port_init(static_cast<std::int16_t>(index)) == 0;
}

// The sysop's BRAKMOR_LINE, when set, is the line of every visit: never a
// local run, whatever the drop file says.
bool visit_line_open(int com_port, const HandedLine& handed) {
    if (!line::line_named())
        return drop_file_line_open(com_port, handed);
    local_mode = false;
    return line_install_as(com_port > 0 ? com_port - 1 : 0, line::line_open_named());
}

}  // namespace

bool caller_line_open(int com_port, std::int32_t baud, const HandedLine& handed) {
    line::line_signals_install();
    port_select(0);
    if (!visit_line_open(com_port, handed))
        return false;
    port_set_baud(baud);  // nothing in a local run, which has no line
    return true;
}

const std::string& caller_line_open_advice() {
    return line::line_open_advice();
}

const std::string& caller_line_open_report() {
    return line::line_open_report();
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
