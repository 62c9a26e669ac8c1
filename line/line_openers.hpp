#pragma once
// The line types and layers that line_open puts together from BRAKMOR_COM<n>.
// Each returns nullptr when the line cannot be had.

#include <memory>
#include <string>

#include "line/fd_line.hpp"
#include "line/line_filter.hpp"

namespace line {

// A serial port (carrier is DCD) or a pty (carrier is the other side).
std::unique_ptr<FdLine> open_device_line(const std::string& path);
// This process's standard input and output.
std::unique_ptr<FdLine> open_stdio_line();
// A descriptor inherited from the board: "N" of fd:N.
std::unique_ptr<FdLine> open_fd_line(const std::string& number);
// A connection to the board's socket server: "HOST:PORT" of tcp:HOST:PORT.
std::unique_ptr<FdLine> open_tcp_line(const std::string& host_port);

// Whether fd is a descriptor this process has open.
bool is_open_descriptor(int fd);
// Whether fd is a stream socket with a peer (no listening or datagram one).
bool is_connected_stream_socket(int fd);
// Whether fd is a terminal: a serial device or a pseudo-terminal.
bool is_terminal(int fd);

// Telnet on the line; one that does not speak it strips what arrives and
// sends nothing of its own, 0xFF undoubled.
std::unique_ptr<LineFilter> make_telnet_filter(bool speaks = true);
std::unique_ptr<LineFilter> make_utf8_filter();

}  // namespace line
