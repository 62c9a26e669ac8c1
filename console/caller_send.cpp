#include "console/caller_send.hpp"

#include "line/port.hpp"

void send_if_carrier(std::uint8_t byte) {
    if (port_carrier())
        port_send(byte);
}

void send_if_remote(std::uint8_t byte) {
    if (port_carrier() && !local_mode)
        port_send(byte);
}
