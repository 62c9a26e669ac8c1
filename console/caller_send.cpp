#include "console/caller_send.hpp"

#include "console/status_bar.hpp"
#include "line/port.hpp"

bool caller_check() {
    const bool carrier = port_carrier() != 0;
    if (!carrier && !local_mode)
        carrier_lost();
    return carrier;
}

// One status request answers both questions.
bool caller_byte_ready() {
    if (local_mode)
        return false;
    const std::uint16_t status = port_status();
    return (status & kStatusCarrier) && (status & kStatusDataReady);
}

void send_if_carrier(std::uint8_t byte) {
    if (port_carrier())
        port_send(byte);
}

void send_run_if_carrier(std::string_view bytes) {
    if (!bytes.empty() && port_carrier())
        port_send_run(bytes);
}

void send_text_char(char c) {
    if (c == '\t')
        c = ' ';
    if (c == '\n')
        send_if_carrier('\r');
    send_if_carrier(static_cast<std::uint8_t>(c));
}

void send_if_remote(std::uint8_t byte) {
    if (port_carrier() && !local_mode)
        port_send(byte);
}
