// The line a DOOR32.SYS drop file hands over by comm type and handle.

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "line/line_driver.hpp"
#include "line/port.hpp"
#include "tests/line/line_helpers.hpp"

using namespace line_test;

namespace {

// Telnet's command bytes 255, 253, 251, 250 and 240, kept as char so that they join a std::string
// with plain +.
constexpr char IAC = '\xff', DO = '\xfd', WILL = '\xfb', SB = '\xfa', SE = '\xf0';
constexpr char kEcho = 1, kNaws = 31;

enum class Handle { socket, pty, listening, udp, pipe, closed, none, out_of_range };

// The far end of the handle is `peer`; the door's end is `door`.
class HandedLine : public testing::Test {
protected:
    // The line is shut down first, while its descriptor is still open. peer or door is -1 where
    // the handle kind left that end out, and those are skipped.
    void TearDown() override {
        line::line_shutdown();
        for (int fd : {peer, door})
            if (fd >= 0)
                ::close(fd);
    }

    // Makes the kind of descriptor asked for, keeps its two ends in peer and door for TearDown,
    // and returns the number to hand over. For none, closed and out_of_range the pair stays at -1,
    // so both members do too.
    int handle_of(Handle kind) {
        int pair[2] = {-1, -1};
        if (kind == Handle::socket) {
            EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        }
        // openpty puts the master in pair[0] and the slave in pair[1], so the door gets the side
        // that a terminal program would run on.
        if (kind == Handle::pty) {
            EXPECT_EQ(::openpty(&pair[0], &pair[1], nullptr, nullptr, nullptr), 0);
        }
        if (kind == Handle::pipe) {
            EXPECT_EQ(::pipe2(pair, O_CLOEXEC), 0);
        }
        if (kind == Handle::listening) {
            pair[1] = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;  // an abstract name of the kernel's choosing
            // A length of just the family field is what makes Linux pick the name. The full size
            // would bind one fixed name of zero bytes, and two runs at once would collide on it.
            // There is no far end here, so peer stays -1.
            EXPECT_EQ(::bind(pair[1], reinterpret_cast<sockaddr*>(&address), sizeof(sa_family_t)), 0);
            EXPECT_EQ(::listen(pair[1], 1), 0);
        }
        if (kind == Handle::udp) {
            EXPECT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair), 0);
        }
        peer = pair[0];
        door = pair[1];
        if (kind == Handle::out_of_range)
            return 1 << 24;
        // This pair is made after peer and door were copied, so TearDown does not close the same
        // numbers again. The returned number must still be free when line_open_handed sees it, so
        // nothing may open a descriptor in between.
        if (kind == Handle::closed) {
            EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
            ::close(pair[0]);
            ::close(pair[1]);
            return pair[1];
        }
        return kind == Handle::none ? -1 : door;
    }

public:
    // opened: a line; refused: an open handle of the wrong kind, said why.
    enum class Outcome { opened, refused, not_the_line };

    // Turns the result into one Outcome and checks what goes with it. A refusal must give no line,
    // and both texts must name the number: for handle 7 the report holds "handle 7" and the advice
    // "descriptor 7".
    Outcome open(int comm_type, Handle kind) {
        const int handle = handle_of(kind);
        line::HandedLineOpen result = line::line_open_handed(comm_type, handle);
        if (result.refused) {
            EXPECT_EQ(result.line, nullptr);
            EXPECT_NE(line::line_open_report().find("handle " + std::to_string(handle)), std::string::npos);
            EXPECT_NE(line::line_open_advice().find("descriptor " + std::to_string(handle)), std::string::npos);
            return Outcome::refused;
        }
        // Without a refusal the report must be empty, also when there is no line.
        EXPECT_EQ(line::line_open_report(), "");
        if (!result.line)
            return Outcome::not_the_line;
        // The line moves into the port layer here, which is what lets port_send and port_keys
        // reach it afterwards.
        line::line_install(std::move(result.line));
        return Outcome::opened;
    }

protected:
    static void send(const std::string& text) {
        for (char c : text)
            port_send(static_cast<std::uint8_t>(c));
        // Flushed after the last byte, so that the test can read the whole text from peer straight
        // away.
        line::line_driver()->flush_output();
    }

    static std::string keys() { return port_keys(); }

    int peer = -1;
    int door = -1;
};

// Which pairs give a line, which are refused at the start, and which leave
// COM1's setting to decide.
using Outcome = HandedLine::Outcome;

struct OpenCase {
    const char* name;
    int comm_type;
    Handle handle;
    Outcome outcome;
};

// The parameter is mixed in here and not in HandedLine, so that the TEST_F cases below can use the
// same fixture without one.
class HandedLineOpens : public HandedLine, public testing::WithParamInterface<OpenCase> {};

TEST_P(HandedLineOpens, OnlyWhenTheHandleIsWhatTheCommTypeSays) {
    EXPECT_EQ(open(GetParam().comm_type, GetParam().handle), GetParam().outcome);
}

// An open descriptor of the wrong kind is refused, while a number with no open descriptor behind
// it is simply not the line. Types 0 and 3 come with a good socket, so there the type alone
// decides.
INSTANTIATE_TEST_SUITE_P(
    Pairs, HandedLineOpens,
    testing::Values(OpenCase{"SocketOfCommType2", 2, Handle::socket, Outcome::opened},
                    OpenCase{"PtyOfCommType1", 1, Handle::pty, Outcome::opened},
                    OpenCase{"SocketOfCommType1IsNoTerminal", 1, Handle::socket, Outcome::refused},
                    OpenCase{"PipeOfCommType1", 1, Handle::pipe, Outcome::refused},
                    OpenCase{"PtyOfCommType2IsNoSocket", 2, Handle::pty, Outcome::refused},
                    OpenCase{"ListeningSocket", 2, Handle::listening, Outcome::refused},
                    OpenCase{"DatagramSocket", 2, Handle::udp, Outcome::refused},
                    OpenCase{"PipeOfCommType2", 2, Handle::pipe, Outcome::refused},
                    OpenCase{"ClosedHandle", 2, Handle::closed, Outcome::not_the_line},
                    OpenCase{"ClosedSerialHandle", 1, Handle::closed, Outcome::not_the_line},
                    OpenCase{"HandleMinusOne", 2, Handle::none, Outcome::not_the_line},
                    OpenCase{"HandlePastTheDescriptors", 2, Handle::out_of_range, Outcome::not_the_line},
                    OpenCase{"LocalCommType", 0, Handle::socket, Outcome::not_the_line},
                    OpenCase{"UnknownCommType", 3, Handle::socket, Outcome::not_the_line}),
    [](const auto& info) { return std::string(info.param.name); });

// A socket may come from a board that relays it and speaks telnet to the
// caller itself: nothing of telnet is sent, but what arrives is stripped.
TEST_F(HandedLine, ASocketSendsNoTelnetAndStripsWhatArrives) {
    ASSERT_EQ(open(2, Handle::socket), Outcome::opened);
    EXPECT_EQ(read_until_quiet(peer, 50), "") << "no option offered";
    send(std::string("a") + IAC + "b");
    EXPECT_EQ(read_until_quiet(peer, 50), std::string("a") + IAC + "b") << "0xFF undoubled";

    // Traced through: x, a DO request, y, a window size of 80 by 24 ('P' is 80, 0x18 is 24), z, a
    // WILL offer, then 1, 2 and 3. CR LF and CR NUL each come out as a single CR. The zero bytes
    // are added as chars because a string literal would end at them.
    write_all(peer, std::string("x") + IAC + DO + kEcho + "y" + IAC + SB + kNaws + '\0' + 'P' + '\0' + '\x18' +
                        IAC + SE + "z" + IAC + WILL + kNaws + "1\r\n2\r" + '\0' + "3");
    EXPECT_EQ(keys(), "xyz1\r2\r3");
    EXPECT_EQ(read_until_quiet(peer, 50), "") << "requests are not answered";
}

// A serial handle is a plain descriptor, set raw: every byte both ways as it is.
TEST_F(HandedLine, ASerialHandleCarriesBytesAsTheyAre) {
    ASSERT_EQ(open(1, Handle::pty), Outcome::opened);
    send(std::string("a") + IAC + "b");
    EXPECT_EQ(read_until_quiet(peer, 50), std::string("a") + IAC + "b");
    // A new pty would turn CR into LF, and a telnet filter would swallow 0xFF 0xFD with the byte
    // after it. An exact match rules out both.
    write_all(peer, std::string("x") + IAC + DO + "\r\n");
    EXPECT_EQ(keys(), std::string("x") + IAC + DO + "\r\n");
}

TEST(LineSettingGiven, OnlyWhenTheVariableIsSet) {
    ::unsetenv("BRAKMOR_COM1");
    EXPECT_FALSE(line::line_setting_given(0));
    ::setenv("BRAKMOR_COM1", "stdio", 1);
    // Index 0 reads BRAKMOR_COM1 and index 1 reads BRAKMOR_COM2, so setting the first must not
    // count for the second.
    EXPECT_TRUE(line::line_setting_given(0));
    EXPECT_FALSE(line::line_setting_given(1));
    ::unsetenv("BRAKMOR_COM1");
}

}  // namespace
