#pragma once
// The line speeds the settings byte can set: its speed code, bits 7-5, for
// each rate, and the speed the serial port is set to. Rates outside the
// table are set as 19200, whose code is 0.

#include <termios.h>

#include <cstdint>

namespace line {

struct LineSpeed {
    std::int32_t baud;
    std::uint8_t code;
    speed_t speed;
};

constexpr LineSpeed kLineSpeeds[] = {
    {300, 0x40, B300}, {600, 0x60, B600}, {1200, 0x80, B1200}, {2400, 0xA0, B2400},
    {4800, 0xC0, B4800}, {9600, 0xE0, B9600}, {19200, 0x00, B19200},
};

}  // namespace line
