/*
 * Runs the same tests over four ways to open COM1: a terminal by path, a terminal by descriptor, a
 * socket by descriptor and a TCP connection by name. SetUp opens the line and keeps the caller's
 * end in peer; the tests use the port_ functions on one side and plain reads and writes on the
 * other. Sent bytes wait in a queue until it is flushed, drained or full, which the purge, queue
 * and drain tests build on.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "line/fd_line.hpp"
#include "line/line_driver.hpp"
#include "line/port.hpp"
#include "tests/line/line_helpers.hpp"

using namespace line_test;

namespace {

enum class Kind { pty_path, pty_fd, socket_fd, tcp_name };

std::string kind_name(const testing::TestParamInfo<Kind>& info) {
    // Indexed by the enum's value, so the names must keep the order of Kind.
    constexpr const char* names[] = {"PtyPath", "PtyFd", "SocketFd", "TcpByName"};
    return names[static_cast<int>(info.param)];
}

// One line of each kind; `peer` is the caller's end of it.
class FdLines : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        switch (GetParam()) {
        case Kind::pty_path: open_pty(true); break;
        case Kind::pty_fd: open_pty(false); break;
        case Kind::socket_fd: open_socketpair(); break;
        case Kind::tcp_name: open_tcp(); break;
        }
        // A failed ASSERT inside an open_ helper leaves just that helper, so the line and the peer
        // are checked again here before a test body runs.
        ASSERT_NE(line::line_driver(), nullptr);
        ASSERT_GE(peer, 0);
    }

    void TearDown() override {
        close_com1();
        close_peer();
        if (line_side >= 0)
            ::close(line_side);
    }

    void open_pty(bool by_path) {
        char name[64];
        ASSERT_EQ(::openpty(&peer, &line_side, name, nullptr, nullptr), 0);
        ASSERT_TRUE(open_com1(by_path ? std::string(name) : "fd:" + std::to_string(line_side)));
    }

    void open_socketpair() {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        peer = pair[0];
        line_side = pair[1];
        ASSERT_TRUE(open_com1("fd:" + std::to_string(line_side)));
    }

    void open_tcp() {
        ASSERT_TRUE(open_com1("tcp:localhost:" + std::to_string(listener.port())));
        // Accepting after the connection is opened works in one thread, because the listening
        // socket queues the connection until then.
        peer = listener.accept_one();
    }

    void close_peer() {
        if (peer >= 0)
            ::close(peer);
        // Keeps TearDown from closing the descriptor a second time after a test that closed the
        // peer itself.
        peer = -1;
    }

    static void send_text(const std::string& text) {
        for (char c : text)
            port_send(static_cast<std::uint8_t>(c));
    }

    Listener listener;
    int peer = -1;
    int line_side = -1;
};

TEST_P(FdLines, BytesTravelBothWaysWithTheCarrierAndDataReadyBits) {
    EXPECT_EQ(port_status(), kStatusCarrier);
    // The length is given because of the zero byte, without which the string would end after four
    // bytes. CR and LF must also pass a terminal unchanged, so its usual line-end translation has
    // to be off.
    send_text(std::string("hi\r\n\0\xff", 6));
    line::line_driver()->flush_output();
    EXPECT_EQ(read_bytes(peer, 6), std::string("hi\r\n\0\xff", 6));

    write_all(peer, std::string("a\0\xff\r", 4));
    ASSERT_TRUE(eventually([] { return port_data_ready() == 1; }));
    EXPECT_EQ(port_status(), kStatusCarrier | kStatusDataReady);
    for (int expected : {int{'a'}, 0, 255, int{'\r'}})
        EXPECT_EQ(port_receive(), expected);
    EXPECT_EQ(port_status(), kStatusCarrier);
}

TEST_P(FdLines, AClosedPeerIsNoCarrierAndReceiveStopsWaiting) {
    close_peer();
    ASSERT_TRUE(eventually([] { return port_carrier() == 0; }));
    // Well under the second after which a receive looks at the carrier
    // again, however loaded the machine.
    const auto start = SteadyClock::now();
    EXPECT_EQ(port_receive(), 0);
    EXPECT_LT(elapsed_ms(start), 500);
    send_text("after");
    // Nobody is left to read, so drain has to give up here rather than wait for delivery.
    line::line_driver()->drain_output();
    EXPECT_EQ(port_status(), 0);
}

TEST_P(FdLines, PurgeDropsWhatIsQueued) {
    send_text("dropped");
    port_purge_output();
    send_text("kept");
    line::line_driver()->flush_output();
    EXPECT_EQ(read_until_quiet(peer), "kept");
}

TEST_P(FdLines, TheQueueIsWrittenWhenItReachesFourKiB) {
    auto& core = dynamic_cast<line::FdLine&>(*line::line_driver());
    // One byte short of a full queue, so nothing is written yet. The '!' fills it and sends the
    // whole queue in at most two writes, not one per byte.
    const std::string picture(line::kTransmitQueueSize - 1, 'x');
    send_text(picture);
    EXPECT_EQ(read_until_quiet(peer, 50), "");
    EXPECT_EQ(core.write_calls(), 0u);
    port_send('!');
    EXPECT_EQ(read_bytes(peer, line::kTransmitQueueSize), picture + "!");
    EXPECT_LE(core.write_calls(), 2u);
}

INSTANTIATE_TEST_SUITE_P(EachKind, FdLines,
                         testing::Values(Kind::pty_path, Kind::pty_fd, Kind::socket_fd,
                                         Kind::tcp_name),
                         kind_name);

// The far end starts reading only after 300 ms; drain must not return
// before then.
TEST(Drain, ReturnsOnlyWhenTheFarSideHasReadEveryByte) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ASSERT_TRUE(open_com1("fd:" + std::to_string(pair[1])));
    const std::string farewell(3000, 'f');
    std::atomic<std::size_t> taken{0};
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        taken = read_bytes(pair[0], farewell.size()).size();
    });
    for (char c : farewell)
        port_send(static_cast<std::uint8_t>(c));
    const auto start = SteadyClock::now();
    port_drain_output();
    // The clock starts after the reader thread does, so a little of its 300 ms may already have
    // passed; 290 allows for that.
    EXPECT_GE(elapsed_ms(start), 290);
    reader.join();
    EXPECT_EQ(taken.load(), farewell.size());
    close_com1();
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace
