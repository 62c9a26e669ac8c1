#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "line/line_state.hpp"
#include "common/crash_restore.hpp"

namespace line {
namespace {

// A board signals a hang-up (SIGHUP) or a time-out (SIGTERM), or its limits
// do (SIGXCPU for CPU time, the interval timers' SIGVTALRM and SIGPROF); these
// and the other signals a board or a user sends on purpose end the visit the
// same way, so that the terminals are given back and nothing is recorded.
// Every other signal that would end the program is the crash handlers'.
constexpr int kHangUpSignals[] = {SIGHUP,  SIGTERM, SIGQUIT,   SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF};

void wake_the_wait() {
    if (line_state.signal_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] auto n = ::write(line_state.signal_pipe[1], &byte, 1);
    }
}

extern "C" void on_hangup_signal(int) {
    line_state.hung_up = true;
    wake_the_wait();
}

extern "C" void on_interrupt_signal(int) {
    line_state.interrupted = true;
    wake_the_wait();
}

extern "C" void on_resize_signal(int) {
    line_state.resized = true;
    wake_the_wait();
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

void line_signals_install() {
    if (line_state.signal_pipe[0] < 0 && ::pipe2(line_state.signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        line_state.signal_pipe[0] = line_state.signal_pipe[1] = -1;
    for (int signal : kHangUpSignals)
        handle(signal, on_hangup_signal);
    handle(SIGINT, on_interrupt_signal);
    handle(SIGWINCH, on_resize_signal);
    ::signal(SIGPIPE, SIG_IGN);
    crash_restore_install();
}

int line_signal_fd() {
    return line_state.signal_pipe[0];
}

bool line_hung_up() {
    return line_state.hung_up;
}

bool line_interrupted() {
    return line_state.interrupted;
}

void line_signals_drain() {
    char bytes[64];
    while (line_state.signal_pipe[0] >= 0 && ::read(line_state.signal_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool line_take_resize() {
    return line_state.resized.exchange(false);
}

}  // namespace line
