// The line a DOOR32.SYS drop file hands over by comm type and handle.

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "line/line_driver.hpp"
#include "line/port.hpp"
#include "tests/line/line_helpers.hpp"

using namespace line_test;

namespace {

constexpr char IAC = '\xff', DO = '\xfd', WILL = '\xfb', SB = '\xfa', SE = '\xf0';
constexpr char kEcho = 1, kNaws = 31;

enum class Handle { socket, pty, closed, none };

// The far end of the handle is `peer`; the door's end is `door`.
class HandedLine : public testing::Test {
protected:
    void TearDown() override {
        line::line_shutdown();
        for (int fd : {peer, door})
            if (fd >= 0)
                ::close(fd);
    }

    int handle_of(Handle kind) {
        int pair[2] = {-1, -1};
        if (kind == Handle::socket) {
            EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        }
        if (kind == Handle::pty) {
            EXPECT_EQ(::openpty(&pair[0], &pair[1], nullptr, nullptr, nullptr), 0);
        }
        peer = pair[0];
        door = pair[1];
        if (kind == Handle::closed) {
            EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
            ::close(pair[0]);
            ::close(pair[1]);
            return pair[1];
        }
        return kind == Handle::none ? -1 : door;
    }

    bool open(int comm_type, Handle kind) {
        auto driver = line::line_open_handed(comm_type, handle_of(kind));
        if (!driver)
            return false;
        line::line_install(std::move(driver));
        return true;
    }

    static void send(const std::string& text) {
        for (char c : text)
            port_send(static_cast<std::uint8_t>(c));
        line::line_driver()->flush_output();
    }

    static std::string keys() { return port_keys(); }

    int peer = -1;
    int door = -1;
};

// Which pairs give a line at all; the rest leave COM1's setting to decide.
struct OpenCase {
    const char* name;
    int comm_type;
    Handle handle;
    bool opens;
};

class HandedLineOpens : public HandedLine, public testing::WithParamInterface<OpenCase> {};

TEST_P(HandedLineOpens, OnlyWhenTheHandleIsWhatTheCommTypeSays) {
    EXPECT_EQ(open(GetParam().comm_type, GetParam().handle), GetParam().opens);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, HandedLineOpens,
    testing::Values(OpenCase{"SocketOfCommType2", 2, Handle::socket, true},
                    OpenCase{"SocketOfCommType1", 1, Handle::socket, true},
                    OpenCase{"PtyOfCommType1", 1, Handle::pty, true},
                    OpenCase{"PtyOfCommType2IsNoSocket", 2, Handle::pty, false},
                    OpenCase{"ClosedHandle", 2, Handle::closed, false},
                    OpenCase{"ClosedSerialHandle", 1, Handle::closed, false},
                    OpenCase{"HandleMinusOne", 2, Handle::none, false},
                    OpenCase{"LocalCommType", 0, Handle::socket, false},
                    OpenCase{"UnknownCommType", 3, Handle::socket, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A socket may come from a board that relays it and speaks telnet to the
// caller itself: nothing of telnet is sent, but what arrives is stripped.
TEST_F(HandedLine, ASocketSendsNoTelnetAndStripsWhatArrives) {
    ASSERT_TRUE(open(2, Handle::socket));
    EXPECT_EQ(read_until_quiet(peer, 50), "") << "no option offered";
    send(std::string("a") + IAC + "b");
    EXPECT_EQ(read_until_quiet(peer, 50), std::string("a") + IAC + "b") << "0xFF undoubled";

    write_all(peer, std::string("x") + IAC + DO + kEcho + "y" + IAC + SB + kNaws + '\0' + 'P' + '\0' + '\x18' +
                        IAC + SE + "z" + IAC + WILL + kNaws + "1\r\n2\r" + '\0' + "3");
    EXPECT_EQ(keys(), "xyz1\r2\r3");
    EXPECT_EQ(read_until_quiet(peer, 50), "") << "requests are not answered";
}

// A serial handle is a plain descriptor: every byte both ways as it is.
TEST_F(HandedLine, ASerialHandleCarriesBytesAsTheyAre) {
    ASSERT_TRUE(open(1, Handle::socket));
    send(std::string("a") + IAC + "b");
    EXPECT_EQ(read_until_quiet(peer, 50), std::string("a") + IAC + "b");
    write_all(peer, std::string("x") + IAC + DO + "\r\n");
    EXPECT_EQ(keys(), std::string("x") + IAC + DO + "\r\n");
}

TEST(LineSettingGiven, OnlyWhenTheVariableIsSet) {
    ::unsetenv("BRAKMOR_COM1");
    EXPECT_FALSE(line::line_setting_given(0));
    ::setenv("BRAKMOR_COM1", "stdio", 1);
    EXPECT_TRUE(line::line_setting_given(0));
    EXPECT_FALSE(line::line_setting_given(1));
    ::unsetenv("BRAKMOR_COM1");
}

}  // namespace
