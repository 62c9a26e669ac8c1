#include "tests/e2e/pty.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>

namespace e2e {

std::optional<Pty> pty_open(int rows, int cols) {
    Pty pty;
    pty.master = UniqueFd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!pty.master || grantpt(pty.master.get()) != 0 || unlockpt(pty.master.get()) != 0)
        return std::nullopt;
    // ptsname's buffer is shared by every thread; visits run side by side.
    char name[64];
    if (ptsname_r(pty.master.get(), name, sizeof name) != 0)
        return std::nullopt;
    pty.slave_path = name;
    // Holding the slave keeps the master readable (no EIO) until the end.
    pty.slave = UniqueFd(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    if (!pty.slave || ioctl(pty.master.get(), TIOCSWINSZ, &size) != 0)
        return std::nullopt;
    return pty;
}

bool pty_available() {
    return pty_open(25, 80).has_value();
}

}  // namespace e2e
