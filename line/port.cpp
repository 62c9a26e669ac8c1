/*
 * Sends the port calls through the single driver held in line_state.installed, which port_init or
 * line_install puts there and line_shutdown destroys. Callers need not check for a line: with no
 * driver, the forwarded calls that return a value give 0 and the others do nothing. That also
 * means port_receive returns at once instead of waiting.
 */
#include "line/port.hpp"

#include <utility>

#include "line/line_speeds.hpp"
#include "line/line_state.hpp"

namespace line {

// Takes ownership. A driver installed earlier is destroyed here, so pointers line_driver gave out
// for it must not be used afterwards.
void line_install(std::unique_ptr<LineDriver> driver) {
    line_state.installed = std::move(driver);
}

LineDriver* line_driver() {
    return line_state.installed.get();
}

void line_set_opener(LineOpener replacement) {
    line_state.opener = replacement;
}

void stall_wait_install(StallWait* wait) {
    line_state.stall_wait = wait;
}

void line_shutdown() {
    line_state.installed.reset();
}

}  // namespace line

using line::line_driver;
using line::LineDriver;

void port_select(std::int16_t index) {
    port_index = index;
}

// The index is selected before the opener runs and stays selected when no line can be had; a
// driver installed earlier then stays in place.
int port_init(std::int16_t index) {
    port_select(index);
    const line::LineOpener opener = line::line_state.opener;
    auto driver = (opener ? opener : line::line_open)(index);
    if (!driver)
        return -1;
    line::line_install(std::move(driver));
    return 0;
}

// The speed code of the settings byte, bits 7-5; rates outside the table
// are set as 19200.
std::uint8_t port_settings_byte(std::int32_t baud) {
    constexpr std::uint8_t eight_none_one = 0x03;
    // For 2400 the row gives 0xA0 | 0x03 = 0xA3; 38400 matches no row and gives plain 0x03, the
    // same byte as 19200.
    for (const line::LineSpeed& row : line::kLineSpeeds)
        if (row.baud == baud)
            return row.code | eight_none_one;
    return eight_none_one;
}

std::uint16_t port_set_baud(std::int32_t baud) {
    LineDriver* driver = line_driver();
    return driver ? driver->set_line(port_settings_byte(baud)) : 0;
}

std::uint16_t port_send(std::uint8_t byte) {
    LineDriver* driver = line_driver();
    return driver ? driver->send(byte) : 0;
}

void port_send_run(std::string_view bytes) {
    if (LineDriver* driver = line_driver())
        driver->send_run(bytes);
}

int port_receive() {
    LineDriver* driver = line_driver();
    return driver ? driver->receive() : 0;
}

// A port that was never opened (a local run) reports no carrier, no data.
std::uint16_t port_status() {
    LineDriver* driver = line_driver();
    return driver ? driver->status() : 0;
}

int port_carrier() {
    return (port_status() & kStatusCarrier) ? 1 : 0;
}

int port_data_ready() {
    return (port_status() & kStatusDataReady) ? 1 : 0;
}

void port_purge_output() {
    if (LineDriver* driver = line_driver())
        driver->purge_output();
}

void port_drain_output() {
    if (LineDriver* driver = line_driver())
        driver->drain_output();
}
