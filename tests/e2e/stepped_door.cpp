// The door with clocks that move only when the harness steps them: the same
// visit, its two clocks and its wait installed through their seams. The
// harness holds the other end of a control socket (BRAKMOR_STEP_FD names
// the door's end) and sends one byte per step: both clocks move on to the
// monotonic clock's next whole second. The door answers each step with one
// byte once its next wait begins, when the step's frame is drawn and
// flushed. BRAKMOR_STEP_START gives the wall clock's first second (the
// hunts' seeds follow from it); the monotonic clock starts half a second
// into a whole second, so that the first step is half a second long. While
// the caller takes none of the line's output, the line's stall wait takes
// the steps as the door's wait does, so a frozen caller's minute is stepped.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "common/clock.hpp"
#include "console/wait.hpp"
#include "door/visit.hpp"
#include "line/stall_wait.hpp"

namespace {

constexpr std::int64_t kSecondMs = 1000;
constexpr char kStepAnswer = 'a';

class SteppedClock final : public Clock {
public:
    explicit SteppedClock(std::int64_t wall_start_ms) : wall_offset_ms_(wall_start_ms - monotonic_) {}
    std::int64_t now_ms() override { return monotonic_ + wall_offset_ms_; }
    std::int64_t monotonic_ms() override { return monotonic_; }

    void to_next_second() { monotonic_ = (monotonic_ / kSecondMs + 1) * kSecondMs; }
    void advance_ms(int ms) { monotonic_ += ms; }

private:
    std::int64_t monotonic_ = 1000 * kSecondMs + kSecondMs / 2;
    std::int64_t wall_offset_ms_;
};

// The system's wait on the line, the keyboard and the signals, and on the
// control socket, with the deadline judged on the stepped clock. A pause
// sleeps for real, as the farewell's pacing does, and moves the clock on.
// A stalled line waits for its descriptor to take more or for a step.
class SteppedWaiter final : public Waiter, public line::StallWait {
public:
    SteppedWaiter(SteppedClock& clock, int control_fd) : clock_(clock), control_fd_(control_fd) {}

    void wait_until(std::int64_t deadline_ms) override {
        if (deadline_ms <= clock_.monotonic_ms())
            return;
        answer_steps();
        if (system_wait_untimed(control_fd_))
            take_steps();
    }

    void pause_ms(int ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        clock_.advance_ms(ms);
    }

    void wait_writable(int fd) override {
        answer_steps();
        pollfd fds[2] = {{fd, POLLOUT, 0}, {control_fd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) > 0 && fds[1].revents)
            take_steps();
    }

private:
    void take_steps() {
        char steps[64];
        const ssize_t n = ::recv(control_fd_, steps, sizeof steps, MSG_DONTWAIT);
        if (n == 0)
            std::_Exit(3);  // the harness is gone
        for (ssize_t i = 0; i < n; ++i) {
            clock_.to_next_second();
            ++unanswered_;
        }
    }

    void answer_steps() {
        for (; unanswered_ > 0; --unanswered_)
            [[maybe_unused]] const ssize_t sent = ::send(control_fd_, &kStepAnswer, 1, MSG_NOSIGNAL);
    }

    SteppedClock& clock_;
    int control_fd_;
    int unanswered_ = 0;
};

std::int64_t wall_start_ms() {
    if (const char* start = std::getenv("BRAKMOR_STEP_START"))
        return std::strtoll(start, nullptr, 10) * kSecondMs;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    const char* control = std::getenv("BRAKMOR_STEP_FD");
    if (!control)
        return visit_main(argc, argv);
    const int control_fd = std::atoi(control);
    ::fcntl(control_fd, F_SETFD, FD_CLOEXEC);
    SteppedClock clock(wall_start_ms());
    SteppedWaiter waiter(clock, control_fd);
    clock_install(&clock);
    wait_install(&waiter);
    line::stall_wait_install(&waiter);
    return visit_main(argc, argv);
}
