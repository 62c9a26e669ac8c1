// The reference for the door's waiting: a loop that polls the caller's line
// and the sysop's keyboard without ever waiting, as a door that never sleeps
// does. The line is the device that BRAKMOR_COM1 names, as for the door; the
// keyboard is standard input when it is a terminal. It ends when the line
// hangs up or after the given seconds.
//
//   never_sleeping_door SECONDS

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

// One pass: whatever the line or the keyboard holds is read; false once the
// line has hung up.
bool poll_pass(pollfd* fds, nfds_t count) {
    char buffer[256];
    if (::poll(fds, count, 0) <= 0)
        return true;
    for (nfds_t i = 0; i < count; ++i) {
        if (fds[i].revents & POLLIN)
            (void)::read(fds[i].fd, buffer, sizeof buffer);
        if (i == 0 && (fds[i].revents & (POLLHUP | POLLERR)))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* device = std::getenv("BRAKMOR_COM1");
    if (argc != 2 || device == nullptr)
        return 2;
    const int line = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (line < 0)
        return 1;
    pollfd fds[2] = {{line, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const nfds_t count = ::isatty(STDIN_FILENO) ? 2 : 1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    while (std::chrono::steady_clock::now() < end && poll_pass(fds, count)) {
    }
    return 0;
}
