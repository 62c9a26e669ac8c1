#include "console/wait.hpp"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "console/caller_line.hpp"
#include "console/status_bar.hpp"
#include "common/clock.hpp"
#include "line/line_driver.hpp"
#include "screen/screen_model.hpp"

namespace {

// A timer on CLOCK_MONOTONIC set to the deadline itself: the wait ends as
// the second begins, with neither a rounded timeout nor the kernel's slack
// on a long poll in the way.
class DeadlineTimer {
public:
    DeadlineTimer() : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}
    ~DeadlineTimer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;

    // Arms the timer; the descriptor to poll, or -1 when there is none.
    int arm(std::int64_t deadline_ms) {
        if (fd_ < 0)
            return -1;
        itimerspec due{};
        due.it_value.tv_sec = deadline_ms / 1000;
        due.it_value.tv_nsec = (deadline_ms % 1000) * 1000000;
        return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &due, nullptr) == 0 ? fd_ : -1;
    }

private:
    int fd_;
};

// poll(2) on the line, the sysop's keyboard, the hang-up signal pipe and
// the deadline's timer.
class PollWaiter final : public Waiter {
public:
    void wait_until(std::int64_t deadline_ms) override {
        const std::int64_t left = deadline_ms - monotonic_ms();
        if (left <= 0)
            return;
        line::LineDriver* line = line::line_driver();
        pollfd fds[4];
        nfds_t count = 0;
        add(fds, count, line ? line->wait_fd() : -1);
        const bool line_polled = count == 1;
        add(fds, count, screen::terminal() ? screen::terminal()->input_fd() : -1);
        add(fds, count, line::line_signal_fd());
        const int timer = timer_.arm(deadline_ms);
        add(fds, count, timer);
        // The line's answer is handed on, so that the pass after the wait
        // need not ask the kernel again.
        if (::poll(fds, count, timer >= 0 ? -1 : static_cast<int>(left)) >= 0 && line_polled)
            line->wait_saw(fds[0].revents);
    }

    void pause_ms(int ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

private:
    static void add(pollfd* fds, nfds_t& count, int fd) {
        if (fd >= 0)
            fds[count++] = pollfd{fd, POLLIN, 0};
    }

    DeadlineTimer timer_;
};

PollWaiter poll_waiter;
Waiter* active_waiter = &poll_waiter;

void flush_both_screens() {
    if (line::LineDriver* driver = line::line_driver())
        driver->flush_output();
    screen::screen_flush();
}

}  // namespace

// A hang-up or time-out signal ends a local run too, as a dropped line: no
// carrier test notices it there, and its pipe would keep the wait awake.
// A resize is drawn in this pass's flush; an interrupt (SIGINT) ends a
// local run normally and any other as a dropped line.
void door_wait() {
    if (line::line_take_resize())
        screen::screen_resized();
    if (line::line_interrupted() && local_mode)
        throw SysopInterrupt{};
    if (line::line_hung_up() || line::line_interrupted())
        carrier_lost();
    flush_both_screens();
    const std::int64_t next_second = (monotonic_ms() / 1000 + 1) * 1000;
    active_waiter->wait_until(next_second);
}

void door_pause_ms(int ms) {
    flush_both_screens();
    active_waiter->pause_ms(ms);
}

void wait_install(Waiter* waiter) {
    active_waiter = waiter ? waiter : &poll_waiter;
}
