#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "console/caller_line.hpp"
#include "console/wait.hpp"
#include "common/clock.hpp"
#include "line/line_driver.hpp"
#include "line/port.hpp"
#include "tests/line/line_helpers.hpp"

using namespace line_test;

namespace {

// Sleeps until `offset_ms` past the start of a whole second of the monotonic clock.
void align_to_second(int offset_ms) {
    while (monotonic_ms() % 1000 >= 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(offset_ms));
}

// What happens on the caller's side 200 ms into the wait.
struct Event {
    const char* name;
    void (*happen)(int peer);
};

constexpr Event kEndingEvents[] = {
    {"a key", [](int peer) { write_all(peer, "k"); }},
    {"the caller hanging up", [](int peer) { ::close(peer); }},
    {"SIGHUP from the board", [](int) { ::kill(::getpid(), SIGHUP); }},
};

// Each test starts from the program's first wait: no line, no signal pipe,
// no epoll or timer left by another test.
class DoorWait : public ::testing::Test {
protected:
    void SetUp() override {
        console_reset();
        line::line_reset();
    }
};

// Each case runs in a child: a SIGHUP stays with the process that got it.
TEST_F(DoorWait, InputOrAHangUpEndsTheWaitWhenItComes) {
    for (const Event& event : kEndingEvents) {
        EXPECT_EQ(in_child([&] {
            line::line_signals_install();
            int pair[2];
            ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
            if (!open_com1("fd:" + std::to_string(pair[1])))
                return std::string("no line");
            port_send('q');  // queued: the wait writes it first
            align_to_second(10);
            const auto start = SteadyClock::now();
            std::string seen;
            std::thread caller([&] {
                seen = read_bytes(pair[0], 1, 150);
                std::this_thread::sleep_until(start + std::chrono::milliseconds(200));
                event.happen(pair[0]);
            });
            door_wait();
            const int waited = elapsed_ms(start);
            caller.join();
            std::string bad;
            if (seen != "q")
                bad += "queued output not written before the wait; ";
            if (waited < 150 || waited >= 800)
                bad += "waited " + std::to_string(waited) + " ms; ";
            return bad;
        }), "") << event.name;
    }
}

TEST_F(DoorWait, WithNothingArrivingItEndsAsTheNextSecondBegins) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ASSERT_TRUE(open_com1("fd:" + std::to_string(pair[1])));
    align_to_second(300);
    const std::int64_t started = monotonic_ms();
    door_wait();
    const std::int64_t ended = monotonic_ms();
    EXPECT_EQ(ended / 1000, started / 1000 + 1);
    EXPECT_LT(ended % 1000, 50);
    close_com1();
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace
