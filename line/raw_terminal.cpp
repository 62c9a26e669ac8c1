/*
 * Switches a terminal to raw mode and later puts the saved settings back; fd_ stays -1 unless the
 * switch succeeded, so restore can be called repeatedly.
 */
#include "line/raw_terminal.hpp"

#include <unistd.h>

#include "common/crash_restore.hpp"

namespace line {

void make_raw_8n1(termios& settings) {
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CSIZE);
    settings.c_cflag |= CS8 | CREAD;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
}

RawTerminal::RawTerminal(int fd) {
    if (!::isatty(fd) || ::tcgetattr(fd, &saved_) != 0)
        return;
    termios raw = saved_;
    make_raw_8n1(raw);
    // Registered before the switch, so a crash right after it still finds the settings to put
    // back.
    crash_restore_terminal(fd, saved_);
    if (::tcsetattr(fd, TCSANOW, &raw) == 0)
        fd_ = fd;
    else
        crash_restore_forget(fd);
}

void RawTerminal::restore() {
    if (fd_ < 0)
        return;
    ::tcsetattr(fd_, TCSANOW, &saved_);
    crash_restore_forget(fd_);
    fd_ = -1;
}

}  // namespace line
