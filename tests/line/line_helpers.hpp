#pragma once
// Real descriptors for line tests: the far side of a line, read and written
// the way a caller's terminal or a board would.

#include <chrono>
#include <functional>
#include <string>

namespace line_test {

using SteadyClock = std::chrono::steady_clock;

// Everything the descriptor yields until it stays quiet for quiet_ms.
std::string read_until_quiet(int fd, int quiet_ms = 100);
// Exactly n bytes, or fewer when timeout_ms passes first.
std::string read_bytes(int fd, std::size_t n, int timeout_ms = 2000);
void write_all(int fd, const std::string& bytes);
// Polls condition every millisecond until it holds or timeout_ms passes.
bool eventually(const std::function<bool()>& condition, int timeout_ms = 2000);

// The keys the port layer's line would give the door, until it stays quiet.
std::string port_keys();
int elapsed_ms(SteadyClock::time_point since);

// Opens COM1 through line_open with BRAKMOR_COM1 set to value and installs
// it for the port layer; false when line_open gave nothing.
bool open_com1(const std::string& value);
// Closes the line and forgets BRAKMOR_COM1.
void close_com1();

// A listening loopback socket; port() to connect to, accept_one() the peer.
class Listener {
public:
    Listener();
    ~Listener();
    int port() const { return port_; }
    int accept_one(int timeout_ms = 2000);

private:
    int fd_ = -1;
    int port_ = 0;
};

// COM1 as prefix + "fd:N" over a socket pair, for fixtures to derive from;
// peer is the caller's end, greeting what the line sent when it opened.
class SocketPairLine {
protected:
    bool open_line(const std::string& prefix);
    void close_line();
    // The keys the door would take, until the line stays quiet.
    static std::string keys() { return port_keys(); }

    int peer = -1;
    int line_side = -1;
    std::string greeting;
};

// Runs body in a forked child (for what touches standard I/O or signals);
// returns the child's complaints, empty when every check held.
std::string in_child(const std::function<std::string()>& body);

}  // namespace line_test
