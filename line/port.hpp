#pragma once
// The port layer: one call per FOSSIL function, over the line driver of
// line/line_driver.hpp. Everything above works one byte at a time through it, or one run of bytes.

#include <cstdint>
#include <string_view>

constexpr std::uint16_t kStatusCarrier = 0x0080;
constexpr std::uint16_t kStatusDataReady = 0x0100;
constexpr std::uint16_t kFossilSignature = 0x1954;

extern std::int16_t port_index;  // 0 is COM1

// Makes index the port that every port call and the status bar name, for a
// line installed without port_init.
void port_select(std::int16_t index);
// Opens COM index+1 through the line opener; 0, or -1 when no line can be had.
int port_init(std::int16_t index);
// Sets the line to baud, 8 data bits, no parity, 1 stop bit; the line status.
std::uint16_t port_set_baud(std::int32_t baud);
// The settings byte for baud: its speed code and 8N1 (19200 for other rates).
std::uint8_t port_settings_byte(std::int32_t baud);
// Queues one byte for the caller; the line status after it.
std::uint16_t port_send(std::uint8_t byte);
// Queues a run of bytes for the caller, as port_send each of them, in one step.
void port_send_run(std::string_view bytes);
// Waits for the caller's next byte and returns it (0 with no line open).
int port_receive();
// The line status word: kStatusCarrier and kStatusDataReady among its bits.
std::uint16_t port_status();
// 1 while the line has a carrier, else 0.
int port_carrier();
// 1 while a byte from the caller waits, else 0.
int port_data_ready();
// Drops whatever output the line has not sent yet.
void port_purge_output();
// Returns once the line has sent all output queued for the caller.
void port_drain_output();
