/*
 * Plays the caller's side of a line on real descriptors, and opens and closes COM1 around it.
 * open_com1 installs the line that port_keys then reads through the port layer, and close_com1
 * removes it. Both change state of the whole process, the environment and the installed driver, so
 * tests work on one line at a time.
 */
#include "tests/line/line_helpers.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "line/line_driver.hpp"
#include "line/port.hpp"

namespace line_test {

std::string read_until_quiet(int fd, int quiet_ms) {
    std::string got;
    pollfd p{fd, POLLIN, 0};
    char buffer[4096];
    // The wait starts afresh after each chunk, so quiet_ms limits one silence and not the whole
    // call.
    while (::poll(&p, 1, quiet_ms) == 1 && (p.revents & POLLIN)) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

std::string read_bytes(int fd, std::size_t n, int timeout_ms) {
    std::string got;
    const auto start = SteadyClock::now();
    char buffer[4096];
    while (got.size() < n && elapsed_ms(start) < timeout_ms) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 10 ms, so that the deadline above is looked at even when nothing
        // comes.
        if (::poll(&p, 1, 10) != 1)
            continue;
        // Capped at what is still wanted; later bytes stay in the descriptor for the next reader.
        const ssize_t r = ::read(fd, buffer, std::min(sizeof buffer, n - got.size()));
        if (r <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(r));
    }
    return got;
}

void write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only a part, so the rest is offered again from done.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

bool eventually(const std::function<bool()>& condition, int timeout_ms) {
    const auto start = SteadyClock::now();
    while (!condition()) {
        if (elapsed_ms(start) > timeout_ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int elapsed_ms(SteadyClock::time_point since) {
    using namespace std::chrono;
    return static_cast<int>(duration_cast<milliseconds>(SteadyClock::now() - since).count());
}

bool open_com1(const std::string& value) {
    ::setenv("BRAKMOR_COM1", value.c_str(), 1);
    auto driver = line::line_open(0);
    const bool opened = driver != nullptr;
    // A null driver is installed too; opened was worked out before the move emptied driver.
    line::line_install(std::move(driver));
    return opened;
}

void close_com1() {
    line::line_shutdown();
    ::unsetenv("BRAKMOR_COM1");
}

// The port is left at 0, so the kernel picks a free one, and getsockname reads back which.
Listener::Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(fd_, 4);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
}

Listener::~Listener() {
    ::close(fd_);
}

// Gives -1 when nobody connects in time; otherwise the caller must close the descriptor.
int Listener::accept_one(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) != 1)
        return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

std::string in_child(const std::function<std::string()>& body) {
    int report[2];
    if (::pipe(report) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const std::string complaints = body();
        // The text goes back through the pipe because a failed expectation in the child would not
        // reach the parent's test. _exit then leaves without running the exit handlers copied from
        // the parent.
        write_all(report[1], complaints);
        ::_exit(complaints.empty() ? 0 : 1);
    }
    ::close(report[1]);
    // Read before waitpid, or a child with more text than the pipe holds would block for good.
    std::string complaints = read_until_quiet(report[0], 10000);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal may have written nothing, which would otherwise pass for success.
    if (!WIFEXITED(status))
        complaints += " [child did not exit normally]";
    return complaints;
}

bool SocketPairLine::open_line(const std::string& prefix) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    peer = pair[0];
    line_side = pair[1];
    if (!open_com1(prefix + "fd:" + std::to_string(line_side)))
        return false;
    greeting = read_until_quiet(peer, 50);
    return true;
}

void SocketPairLine::close_line() {
    close_com1();
    ::close(line_side);
    if (peer >= 0)
        ::close(peer);
}

std::string port_keys() {
    std::string got;
    // The condition never holds, so this collects keys for the full 100 ms, even when they come
    // early.
    eventually([&] {
        while (port_data_ready())
            got.push_back(static_cast<char>(port_receive()));
        return false;
    }, 100);
    return got;
}

}  // namespace line_test
