// A caller who takes none of the output holds the node no longer than a
// minute of the monotonic clock; a slow but steady reader is never cut.
// The clock moves a second per wait of the line, read by the stall wait.
// The slow reader is on TCP, whose kernel frees what the peer takes byte by
// byte; a Unix socket frees only whole writes, each a few KiB here.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "common/clock.hpp"
#include "line/fd_line.hpp"
#include "line/port.hpp"
#include "line/stall_wait.hpp"

namespace {

constexpr int kTiny = 1;  // the kernel makes it its smallest buffer

class SteppedClock final : public Clock {
public:
    std::int64_t now_ms() override { return ms; }
    std::int64_t monotonic_ms() override { return ms; }
    std::int64_t ms = 5'000'000;
};

// Each wait of the line is one second; a reading caller takes its bytes in it.
class CallerAtPace final : public line::StallWait {
public:
    CallerAtPace(SteppedClock& clock, int peer, std::size_t bytes_per_second)
        : clock_(clock), peer_(peer), pace_(bytes_per_second) {}
    void wait_writable(int) override {
        clock_.ms += 1000;
        std::string bytes(pace_, '\0');
        if (pace_ > 0) {
            const ssize_t n = ::recv(peer_, bytes.data(), pace_, MSG_DONTWAIT);
            taken += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    }
    std::size_t taken = 0;

private:
    SteppedClock& clock_;
    int peer_;
    std::size_t pace_;
};

enum class Socket { unix_pair, tcp_pair };

// [0] the door's end, [1] the caller's; both with the smallest buffers.
void connected_pair(Socket kind, int ends[2]) {
    if (kind == Socket::unix_pair) {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    } else {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &kTiny, sizeof kTiny);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
        ends[0] = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &kTiny, sizeof kTiny);
        ASSERT_EQ(::connect(ends[0], reinterpret_cast<sockaddr*>(&address), size), 0);
        ends[1] = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
    }
    ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &kTiny, sizeof kTiny);
    ::setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &kTiny, sizeof kTiny);
}

struct Pace {
    const char* name;
    Socket socket;
    std::size_t bytes_per_second;
    bool cut;
};

class FrozenLine : public testing::TestWithParam<Pace> {
protected:
    void TearDown() override {
        line::stall_wait_install(nullptr);
        clock_install(nullptr);
        for (int fd : ends)
            ::close(fd);
    }
    int ends[2] = {-1, -1};
};

TEST_P(FrozenLine, IsCutAfterAMinuteWithNothingTaken) {
    const Pace& pace = GetParam();
    connected_pair(pace.socket, ends);
    SteppedClock clock;
    CallerAtPace caller(clock, ends[1], pace.bytes_per_second);
    clock_install(&clock);
    line::stall_wait_install(&caller);
    const std::int64_t start = clock.ms;
    {
        line::FdLine line(ends[0], ends[0], false);
        const std::string screen(12 * 1024, 'x');
        line.send_run(screen);
        line.flush_output();
        const bool carrier = (line.status() & kStatusCarrier) != 0;
        EXPECT_EQ(carrier, !pace.cut);
        if (pace.cut) {
            EXPECT_GE(clock.ms - start, 60'000);
            EXPECT_LT(clock.ms - start, 62'000) << "cut as soon as the minute is over";
        } else {
            EXPECT_GT(clock.ms - start, 120'000) << "the reader was slower than the limit";
            EXPECT_GT(caller.taken, 3000u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, FrozenLine,
    testing::Values(Pace{"UnixCallerWhoNeverReads", Socket::unix_pair, 0, true},
                    Pace{"TcpCallerWhoNeverReads", Socket::tcp_pair, 0, true},
                    Pace{"TcpCallerAt300Bits", Socket::tcp_pair, 30, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
