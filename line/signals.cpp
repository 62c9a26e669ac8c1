#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "line/line_driver.hpp"

namespace line {
namespace {

int signal_pipe[2] = {-1, -1};
std::atomic<bool> hung_up{false};

// A board signals a hang-up (SIGHUP) or a time-out (SIGTERM); both end the
// visit as a dropped line. The pipe wakes the wait at once.
extern "C" void on_hangup_signal(int) {
    hung_up = true;
    if (signal_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] auto n = ::write(signal_pipe[1], &byte, 1);
    }
}

}  // namespace

void line_signals_install() {
    if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        signal_pipe[0] = signal_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = on_hangup_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGHUP, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

int line_signal_fd() {
    return signal_pipe[0];
}

bool line_hung_up() {
    return hung_up;
}

}  // namespace line
