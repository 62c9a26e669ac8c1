#include "console/wait.hpp"

#include <poll.h>

#include <chrono>
#include <thread>

#include "console/status_bar.hpp"
#include "common/clock.hpp"
#include "line/line_driver.hpp"
#include "screen/screen_model.hpp"

namespace {

// poll(2) on the line, the sysop's keyboard and the hang-up signal pipe.
class PollWaiter final : public Waiter {
public:
    void wait_until(std::int64_t deadline_ms) override {
        pollfd fds[3];
        nfds_t count = 0;
        add(fds, count, line::line_driver() ? line::line_driver()->wait_fd() : -1);
        add(fds, count, screen::terminal() ? screen::terminal()->input_fd() : -1);
        add(fds, count, line::line_signal_fd());
        const std::int64_t left = deadline_ms - clock_ms();
        if (left <= 0)
            return;
        ::poll(fds, count, static_cast<int>(left));
    }

    void pause_ms(int ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

private:
    static void add(pollfd* fds, nfds_t& count, int fd) {
        if (fd >= 0)
            fds[count++] = pollfd{fd, POLLIN, 0};
    }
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
void door_wait() {
    if (line::line_hung_up())
        carrier_lost();
    flush_both_screens();
    const std::int64_t next_second = (clock_ms() / 1000 + 1) * 1000;
    active_waiter->wait_until(next_second);
}

void door_pause_ms(int ms) {
    flush_both_screens();
    active_waiter->pause_ms(ms);
}

void wait_install(Waiter* waiter) {
    active_waiter = waiter ? waiter : &poll_waiter;
}
