#pragma once
// The port layer: one call per FOSSIL function, over the line driver of
// line/line_driver.hpp. Everything above works one byte at a time through it.

#include <cstdint>

constexpr std::uint16_t kStatusCarrier = 0x0080;
constexpr std::uint16_t kStatusDataReady = 0x0100;
constexpr std::uint16_t kFossilSignature = 0x1954;

extern std::int16_t port_index;  // 0 is COM1

int port_init(std::int16_t index);  // 0, or -1 when no line can be had
std::uint16_t port_set_baud(std::int32_t baud);
std::uint8_t port_settings_byte(std::int32_t baud);
std::uint16_t port_send(std::uint8_t byte);
int port_receive();  // waits for a byte
std::uint16_t port_status();
int port_carrier();
int port_data_ready();
void port_purge_output();
void port_drain_output();
