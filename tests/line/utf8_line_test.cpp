/*
 * Sends single bytes out through the port and reads them at the peer, then writes UTF-8 at the
 * peer and collects the keys, for each stack of layers named by the test parameter. The derived
 * fixture repeats this only for stacks that contain telnet, in both orders, since it checks the
 * negotiation bytes.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "line/line_driver.hpp"
#include "line/port.hpp"
#include "tests/line/line_helpers.hpp"

using namespace line_test;

namespace {

// A UTF-8 line over a socket pair, with or without telnet beneath it.
class Utf8Line : public testing::TestWithParam<const char*>, protected SocketPairLine {
protected:
    void SetUp() override { ASSERT_TRUE(open_line(GetParam())); }
    void TearDown() override { close_line(); }
};

TEST_P(Utf8Line, CodePage437GoesOutAsUtf8AndControlsPassAsTheyAre) {
    for (const char c : std::string("\xc9\xcd\xbb" "A\x1b[m\r\n\xff"))
        port_send(static_cast<std::uint8_t>(c));
    line::line_driver()->flush_output();
    EXPECT_EQ(read_until_quiet(peer, 50), "╔═╗A\x1b[m\r\n\u00a0");
}

TEST_P(Utf8Line, Utf8ComesInAsCodePage437) {
    // The first two bytes of a three-byte sequence yield no key; they wait until 0x92 completes E2
    // 96 92.
    write_all(peer, "é░ \xe2\x96");  // the last one split over two writes
    EXPECT_EQ(keys(), "\x82\xb0 ");
    write_all(peer, "\x92x");  // the rest of U+2592
    EXPECT_EQ(keys(), "\xb1x");
}

TEST_P(Utf8Line, WhatTheCodePageLacksAndBrokenSequencesAreDropped) {
    // C0 8D is an overlong spelling of carriage return and must not arrive as Enter. E2 96 is cut
    // short by the e, which still counts as a key.
    write_all(peer, "a€b\xc0\x8d" "c\x80" "d\xe2\x96" "e\r");
    EXPECT_EQ(keys(), "abcde\r");
}

// Telnet speaks beneath the UTF-8 layer: its own bytes are never re-coded.
class Utf8TelnetLine : public Utf8Line {};

TEST_P(Utf8TelnetLine, TelnetNegotiationStaysRaw) {
    // The length is given because the bytes contain NULs; without it the string would end after
    // eight.
    EXPECT_EQ(greeting, std::string("\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00", 12));
    write_all(peer, "\xff\xfd\x18\xc3\xa9\r\n");
    EXPECT_EQ(keys(), "\x82\r");
    EXPECT_EQ(read_until_quiet(peer, 50), "\xff\xfc\x18");
}

std::string layer_name(const testing::TestParamInfo<const char*>& info) {
    std::string name;
    for (const char* c = info.param; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name.push_back(*c);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Layers, Utf8Line,
                         testing::Values("utf8+", "utf8+telnet+", "telnet+utf8+"), layer_name);
INSTANTIATE_TEST_SUITE_P(Layers, Utf8TelnetLine,
                         testing::Values("utf8+telnet+", "telnet+utf8+"), layer_name);

}  // namespace
