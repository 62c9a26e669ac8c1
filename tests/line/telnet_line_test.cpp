#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "line/line_driver.hpp"
#include "line/port.hpp"
#include "tests/line/line_helpers.hpp"

using namespace line_test;

namespace {

// Telnet bytes, spelt out.
constexpr char IAC = '\xff', DONT = '\xfe', DO = '\xfd', WONT = '\xfc', WILL = '\xfb';
constexpr char SB = '\xfa', SE = '\xf0', NOP = '\xf1';
constexpr char BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

std::string bytes(std::initializer_list<char> list) {
    return std::string(list);
}

// A telnet line over a socket pair; `peer` is the caller's client.
class TelnetLine : public testing::Test, protected SocketPairLine {
protected:
    void SetUp() override { ASSERT_TRUE(open_line("telnet+")); }
    void TearDown() override { close_line(); }
};

TEST_F(TelnetLine, OffersEchoCharacterModeAndBinaryWhenItOpens) {
    EXPECT_EQ(greeting, bytes({IAC, WILL, ECHO, IAC, WILL, SGA, IAC, WILL, BINARY,
                               IAC, DO, BINARY}));
}

TEST_F(TelnetLine, CommandsNeverArriveAsKeysAndRequestsAreAnswered) {
    const std::string script = "a" + bytes({IAC, DO, ECHO, IAC, DO, SGA}) + "b" +
                               bytes({IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE}) + "c" +
                               bytes({IAC, NOP, IAC, WILL, BINARY, IAC, DO, BINARY}) + "d" +
                               bytes({IAC, WILL, NAWS, IAC, DO, TTYPE, IAC, IAC}) + "e";
    write_all(peer, script);
    EXPECT_EQ(keys(), "abcd\xff" "e");
    EXPECT_EQ(read_until_quiet(peer, 50), bytes({IAC, DONT, NAWS, IAC, WONT, TTYPE}));
}

// A client asking for compression unasked (libtelnet would inflate what
// follows) gets nothing: what came with the request is dropped, and the next
// text arrives as typed, also when the request hides behind an option 0xFF
// or is split across reads.
TEST_F(TelnetLine, UnaskedCompressionIsIgnored) {
    constexpr char COMPRESS2 = 86;
    const std::vector<std::vector<std::string>> requests = {
        {bytes({IAC, SB, COMPRESS2, IAC, SE}) + "lost"},
        {bytes({IAC, SB}), bytes({COMPRESS2, IAC, SE})},
        {bytes({IAC, WILL, IAC, IAC, SB, COMPRESS2, IAC, SE}) + "lost"},
    };
    for (const auto& reads : requests) {
        for (const std::string& read : reads) {
            write_all(peer, read);
            EXPECT_EQ(keys(), "");
        }
        write_all(peer, "hello");
        EXPECT_EQ(keys(), "hello");
    }
}

TEST_F(TelnetLine, EnterAsCrLfOrCrNulIsOneCarriageReturn) {
    write_all(peer, bytes({'1', '\r', '\n', '2', '\r', '\0', '3', '\r', '\r', '\n', '\n'}));
    EXPECT_EQ(keys(), "1\r2\r3\r\r\n");
    write_all(peer, "4\r");
    EXPECT_EQ(keys(), "4\r");
    write_all(peer, bytes({'\0', '5'}));
    EXPECT_EQ(keys(), "5") << "the NUL of a CR NUL split over two reads";
}

TEST_F(TelnetLine, AnFFSentIsDoubled) {
    for (char c : bytes({'a', IAC, 'b'}))
        port_send(static_cast<std::uint8_t>(c));
    line::line_driver()->flush_output();
    EXPECT_EQ(read_until_quiet(peer, 50), bytes({'a', IAC, IAC, 'b'}));
}

TEST_F(TelnetLine, AClosedClientIsNoCarrier) {
    EXPECT_EQ(port_carrier(), 1);
    ::close(peer);
    peer = -1;
    EXPECT_EQ(port_carrier(), 0);
    EXPECT_EQ(port_receive(), 0);
}

}  // namespace
