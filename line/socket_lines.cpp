/*
 * Makes lines from sockets and inherited descriptors, and answers what kind of descriptor a number
 * is. A tcp line is split into host and port, resolved, and connected to the first address that
 * answers in time; an fd line only has its number parsed and checked. Both then turn off send
 * delay and hand the descriptor to an FdLine.
 */
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "line/line_openers.hpp"

namespace line {
namespace {

constexpr int kConnectLimitMs = 10000;

// The queue already gathers output up to each wait; the kernel should not
// hold it back again.
void send_without_delay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool connect_within_limit(int fd, const addrinfo& address) {
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return true;
    // The socket is non-blocking, so EINPROGRESS means the attempt is under way; any other error
    // ends it.
    if (errno != EINPROGRESS)
        return false;
    pollfd wait{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    // Becoming writable only says that the attempt has ended; SO_ERROR says whether it succeeded.
    return ::poll(&wait, 1, kConnectLimitMs) == 1 &&
           ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

int connect_to(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // Addresses are tried in the resolver's order, each with its own limit, so two silent ones can
    // take 20 seconds. Resetting fd to -1 after a failure keeps the loop going.
    for (addrinfo* each = found; each && fd < 0; each = each->ai_next) {
        fd = ::socket(each->ai_family, each->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                      each->ai_protocol);
        if (fd >= 0 && !connect_within_limit(fd, *each)) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

}  // namespace

bool is_open_descriptor(int fd) {
    return fd >= 0 && ::fcntl(fd, F_GETFD) >= 0;
}

std::unique_ptr<FdLine> open_fd_line(const std::string& number) {
    int fd = -1;
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, fd);
    // The whole string must be the number: "5x" stops at the x and is refused, as are an empty
    // string and a closed descriptor.
    if (number.empty() || error != std::errc() || stop != end || !is_open_descriptor(fd))
        return nullptr;
    send_without_delay(fd);
    return std::make_unique<FdLine>(fd, fd, false);
}

bool is_connected_stream_socket(int fd) {
    int type = 0;
    socklen_t size = sizeof type;
    sockaddr_storage peer{};
    socklen_t peer_size = sizeof peer;
    // A listening stream socket passes the type test but has no peer, so getpeername fails for it.
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM &&
           ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) == 0;
}

bool is_terminal(int fd) {
    return ::isatty(fd) == 1;
}

// HOST may be a name, a dotted address or a bracketed IPv6 address.
std::unique_ptr<FdLine> open_tcp_line(const std::string& host_port) {
    // The last colon separates the port, so "[::1]:23" gives host "[::1]" and port "23"; the
    // brackets come off below because getaddrinfo takes the bare address.
    const auto colon = host_port.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == host_port.size())
        return nullptr;
    std::string host = host_port.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const int fd = connect_to(host, host_port.substr(colon + 1));
    if (fd < 0)
        return nullptr;
    send_without_delay(fd);
    return std::make_unique<FdLine>(fd, fd, true);
}

}  // namespace line
