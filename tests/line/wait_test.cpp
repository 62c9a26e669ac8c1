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

// The system's wait without its deadline, as a waiter with a clock of its
// own installs it: only what the caller does can end it.
class Untimed final : public Waiter {
public:
    void wait_until(std::int64_t) override { system_wait_untimed(-1); }
    void pause_ms(int) override {}
};

// What happens on the caller's side 200 ms into the wait, which nothing
// else ends: however late it comes on a loaded machine, the wait ends then.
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
            Untimed untimed;
            wait_install(&untimed);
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
            wait_install(nullptr);
            std::string bad;
            if (seen != "q")
                bad += "queued output not written before the wait; ";
            if (waited < 150 || waited >= 30'000)
                bad += "waited " + std::to_string(waited) + " ms; ";
            return bad;
        }), "") << event.name;
    }
}

// The descriptor a waiter adds ends the wait as the line's input does, and
// says which of the two it was.
TEST_F(DoorWait, TheUntimedWaitTellsItsOwnDescriptorFromTheLine) {
    int pair[2];
    int extra[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ASSERT_EQ(::pipe(extra), 0);
    ASSERT_TRUE(open_com1("fd:" + std::to_string(pair[1])));
    write_all(extra[1], "s");
    EXPECT_TRUE(system_wait_untimed(extra[0]));
    char taken = 0;
    ASSERT_EQ(::read(extra[0], &taken, 1), 1);
    write_all(pair[0], "k");
    EXPECT_FALSE(system_wait_untimed(extra[0]));
    EXPECT_EQ(port_receive(), 'k');
    close_com1();
    for (int fd : {pair[0], pair[1], extra[0], extra[1]})
        ::close(fd);
}

TEST_F(DoorWait, WithNothingArrivingItEndsAsTheNextSecondBegins) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ASSERT_TRUE(open_com1("fd:" + std::to_string(pair[1])));
    // A wait that slept a whole second from its start would end 600 ms
    // into the next; the bound leaves the rest to a loaded machine.
    align_to_second(600);
    const std::int64_t started = monotonic_ms();
    door_wait();
    const std::int64_t ended = monotonic_ms();
    EXPECT_EQ(ended / 1000, started / 1000 + 1);
    EXPECT_LT(ended % 1000, 400);
    close_com1();
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace
