/*
 * Times one byte's round trip through a pseudo-terminal with cat at the far end. start() must
 * succeed before echo_us(), which writes to the master and waits for the byte to return.
 */
#include "bench/cat_on_pty.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "tests/e2e/process.hpp"

namespace bench {

CatOnPty::~CatOnPty() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Raw, so that neither the line discipline's echo nor its line editing
// answers for cat.
bool CatOnPty::start() {
    pty_ = e2e::pty_open(25, 80);
    if (!pty_)
        return false;
    termios raw{};
    tcgetattr(pty_->slave.get(), &raw);
    cfmakeraw(&raw);
    // Done before cat is launched, so even its first read is raw and gets a byte without waiting
    // for a newline.
    tcsetattr(pty_->slave.get(), TCSANOW, &raw);
    const e2e::Launch how{"/bin/cat", {}, {"PATH=/usr/bin:/bin"}, "/", pty_->slave_path, "/dev/null", -1};
    pid_ = e2e::launch(how);
    return pid_ > 0;
}

std::optional<double> CatOnPty::echo_us() {
    using Clock = std::chrono::steady_clock;
    const int fd = pty_->master.get();
    const auto start = Clock::now();
    if (::write(fd, "k", 1) != 1)
        return std::nullopt;
    pollfd in{fd, POLLIN, 0};
    char back = 0;
    // A hangup also makes poll() return 1; the read then brings no byte and the result is nullopt.
    if (::poll(&in, 1, 1000) != 1 || ::read(fd, &back, 1) != 1)
        return std::nullopt;
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace bench
