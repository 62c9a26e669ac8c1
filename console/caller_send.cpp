/*
 * Puts single bytes on the line, each behind its own carrier test, so a CR can go out without its
 * LF.
 */
#include "console/caller_send.hpp"

#include "console/caller_line.hpp"
#include "line/port.hpp"

void send_if_carrier(std::uint8_t byte) {
    if (port_carrier())
        port_send(byte);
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
