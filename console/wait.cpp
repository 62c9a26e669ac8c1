#include "console/wait.hpp"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "console/caller_line.hpp"
#include "console/console_state.hpp"
#include "console/status_bar.hpp"
#include "common/clock.hpp"
#include "line/line_driver.hpp"
#include "screen/screen_model.hpp"

namespace {

constexpr std::int64_t kSecondMs = 1000;

// epoll(7) on the line, the sysop's keyboard and the hang-up signal pipe, and
// a timer on CLOCK_MONOTONIC that ticks at each whole second. Both stay set up
// from one wait to the next: a key's wait costs the wake alone, a step's the
// wake and the read that takes the tick and lets the timer run on. A tick that
// came while the door was busy ends the next wait at once, which is the pass
// that second's step is due in.
class TickWaiter final : public Waiter {
public:
    TickWaiter() = default;
    ~TickWaiter() override {
        for (int fd : {epoll_, timer_})
            if (fd >= 0)
                ::close(fd);
    }
    TickWaiter(const TickWaiter&) = delete;
    TickWaiter& operator=(const TickWaiter&) = delete;

    void wait_until(std::int64_t deadline_ms) override {
        const std::int64_t left = deadline_ms - monotonic_ms();
        if (left > 0)
            wait(deadline_ms, static_cast<int>(left), -1);
    }

    // Waits as wait_until does, on extra_fd too when it is not -1, and with
    // no deadline when left_ms is -1; true when extra_fd is readable.
    bool wait(std::int64_t deadline_ms, int left_ms, int extra_fd) {
        line::LineDriver* line = line::line_driver();
        const int line_fd = line ? line->wait_fd() : -1;
        if (!ready())
            return poll_once(line, line_fd, left_ms, extra_fd);
        watch(kLine, line_fd, line);
        watch(kKeyboard, screen::terminal() ? screen::terminal()->input_fd() : -1, screen::terminal());
        watch(kSignals, line::line_signal_fd(), nullptr);
        watch(kExtra, extra_fd, nullptr);
        const bool ticking = left_ms >= 0 && arm(deadline_ms);
        epoll_event events[kWatched + 1];
        const int count = ::epoll_wait(epoll_, events, kWatched + 1, ticking ? -1 : left_ms);
        if (count < 0)
            return false;
        // The line's answer is handed on, so that the pass after the wait
        // need not ask the kernel again.
        short line_events = 0;
        bool extra = false;
        for (int i = 0; i < count; ++i) {
            if (events[i].data.fd == timer_)
                take_ticks();
            else if (events[i].data.fd == line::line_signal_fd())
                line::line_signals_drain();
            else if (events[i].data.fd == line_fd)
                line_events = static_cast<short>(events[i].events);
            else if (events[i].data.fd == extra_fd)
                extra = true;
        }
        if (line_fd >= 0)
            line->wait_saw(line_events);
        return extra;
    }

    void pause_ms(int ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

private:
    enum Watched { kLine, kKeyboard, kSignals, kExtra, kWatched };

    struct Registration {
        int fd = -1;
        const void* owner = nullptr;  // a new line or terminal may reuse the number
    };

    bool ready() {
        if (!tried_) {
            tried_ = true;
            epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
            timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
            epoll_event tick{EPOLLIN, {}};
            tick.data.fd = timer_;
            if (epoll_ >= 0 && (timer_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, timer_, &tick) != 0)) {
                ::close(timer_);
                timer_ = -1;
            }
        }
        return epoll_ >= 0;
    }

    void watch(Watched which, int fd, const void* owner) {
        Registration& now = watched_[which];
        if (now.fd == fd && now.owner == owner)
            return;
        if (now.fd >= 0)
            ::epoll_ctl(epoll_, EPOLL_CTL_DEL, now.fd, nullptr);
        epoll_event wanted{EPOLLIN, {}};
        wanted.data.fd = fd;
        const bool added = fd >= 0 && ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &wanted) == 0;
        now = added ? Registration{fd, owner} : Registration{};
    }

    // The timer ticks at whole seconds once set; any other deadline is a
    // single expiry of its own. False when there is no timer.
    bool arm(std::int64_t deadline_ms) {
        if (timer_ < 0)
            return false;
        const bool whole_second = deadline_ms % kSecondMs == 0;
        if (whole_second && ticking_)
            return true;
        itimerspec due{};
        due.it_value.tv_sec = deadline_ms / kSecondMs;
        due.it_value.tv_nsec = (deadline_ms % kSecondMs) * 1'000'000;
        if (whole_second)
            due.it_interval.tv_sec = 1;
        const bool armed = ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &due, nullptr) == 0;
        ticking_ = armed && whole_second;
        return armed;
    }

    // A periodic timer stops until its ticks are read.
    void take_ticks() const {
        std::uint64_t ticks = 0;
        [[maybe_unused]] const ssize_t n = ::read(timer_, &ticks, sizeof ticks);
    }

    // Without epoll, a poll(2) with the timeout rounded to milliseconds.
    static bool poll_once(line::LineDriver* line, int line_fd, int left_ms, int extra_fd) {
        pollfd fds[kWatched];
        nfds_t count = 0;
        for (int fd : {line_fd, screen::terminal() ? screen::terminal()->input_fd() : -1, line::line_signal_fd(),
                       extra_fd})
            if (fd >= 0)
                fds[count++] = pollfd{fd, POLLIN, 0};
        if (::poll(fds, count, left_ms) < 0)
            return false;
        line::line_signals_drain();
        if (line_fd >= 0)
            line->wait_saw(fds[0].revents);
        return extra_fd >= 0 && fds[count - 1].revents != 0;
    }

    bool tried_ = false;
    int epoll_ = -1;
    int timer_ = -1;
    bool ticking_ = false;
    Registration watched_[kWatched];
};

// The system's wait, made at its first use.
TickWaiter& system_waiter() {
    if (!console_state.tick_waiter)
        console_state.tick_waiter = std::make_unique<TickWaiter>();
    return static_cast<TickWaiter&>(*console_state.tick_waiter);
}

// The installed waiter, else the system's wait.
Waiter& active_waiter() {
    if (console_state.active_waiter)
        return *console_state.active_waiter;
    return system_waiter();
}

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
    active_waiter().wait_until(next_second);
}

void door_pause_ms(int ms) {
    flush_both_screens();
    active_waiter().pause_ms(ms);
}

bool system_wait_untimed(int extra_fd) {
    return system_waiter().wait(0, -1, extra_fd);
}

void wait_install(Waiter* waiter) {
    console_state.active_waiter = waiter;
}
