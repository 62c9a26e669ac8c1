// The console socket's protocol: what a first line may say (a terminal type
// is a name for terminfo, never a path), and messages taken whole however
// the bytes arrive.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/console_protocol.hpp"

namespace {

using namespace console_protocol;

TEST(ConsoleProtocol, HellosThatParseAndHellosThatDoNot) {
    Hello attach{false, "tmux-256color", 30, 100, true, false};
    const std::string line = hello_line(attach);
    ASSERT_EQ(line, "attach tmux-256color 30 100 1 0\n");
    // hello_line ends its line with a newline, but hello_parse takes the line without it, so the
    // last character is cut off first.
    const std::optional<Hello> back = hello_parse(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->term, "tmux-256color");
    EXPECT_EQ(back->rows, 30);
    EXPECT_EQ(back->cols, 100);
    EXPECT_TRUE(back->utf8);
    EXPECT_FALSE(back->takeover);
    EXPECT_TRUE(hello_parse("list")->list);
    // Each text breaks a rule: a path or a leading dot as the type, 0 rows, 80000 columns, a flag
    // other than 0 or 1, a missing field, a number with a letter after it, a word after list, and
    // an empty line.
    for (const char* wrong : {"attach ../../tmp/x 25 80 1 0", "attach /etc/terminfo 25 80 1 0", "attach .x 25 80 1 0",
                              "attach xterm 0 80 1 0", "attach xterm 25 80000 1 0", "attach xterm 25 80 2 0",
                              "attach xterm 25 80 1", "attach xterm 25x 80 1 0", "list please", ""})
        EXPECT_FALSE(hello_parse(wrong)) << wrong;
}

TEST(ConsoleProtocol, MessagesComeWholeFromBytesSplitAnywhere) {
    // More than 255 bytes, so a length kept in a single byte could not describe this payload.
    const std::string keys(300, '\x1b');
    const std::string stream = message(kKeys, keys) + message(kSize, size_payload(30, 100)) + message(kKeys, "q");
    // Both ends are included: a cut at 0 or at the full size makes one part empty, which must
    // neither yield a message nor disturb the next.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        std::string bytes;
        std::vector<Message> taken;
        for (const std::string& part : {stream.substr(0, cut), stream.substr(cut)}) {
            bytes += part;
            // message_take removes each whole message from the front of bytes. An unfinished one
            // stays there until the next part is appended, so the loop stops without losing
            // anything.
            while (std::optional<Message> m = message_take(bytes))
                taken.push_back(*m);
        }
        ASSERT_EQ(taken.size(), 3u) << "cut at " << cut;
        EXPECT_EQ(taken[0].payload, keys);
        int rows = 0, cols = 0;
        EXPECT_TRUE(size_parse(taken[1].payload, rows, cols));
        // Both numbers in one check: 30 * 1000 + 100 is 30100, and swapped values would give
        // 100030.
        EXPECT_EQ(rows * 1000 + cols, 30100);
        EXPECT_EQ(taken[2].type, kKeys);
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(ConsoleProtocol, StatusLinesRoundTrip) {
    const Status status{"7", "John Smith", 44, "hunt"};
    const std::string line = status_line(status);
    const std::optional<Status> back = status_parse(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->node + "|" + back->name + "|" + std::to_string(back->minutes) + "|" + back->activity,
              "7|John Smith|44|hunt");
    // The minutes must be a number; a word in their place refuses the whole line.
    EXPECT_FALSE(status_parse("7\tJohn\tmany\thunt"));
}

// A path fits when it and its terminating zero do; a longer one is refused,
// never cut to a name some other socket may have.
TEST(ConsoleProtocol, SocketAddressHoldsAWholePathOrNone) {
    const std::size_t room = sizeof(sockaddr_un{}.sun_path);
    // The edge lies between room - 1, which leaves one byte for the terminating zero, and room,
    // which leaves none.
    for (const std::size_t length : {std::size_t{1}, room - 1, room, room + 40}) {
        const std::string path(length, 'n');
        sockaddr_un address;
        // Filled with bytes that are not zero, so a terminating zero or a family that
        // socket_address failed to write would show in the checks below.
        std::memset(&address, 0x55, sizeof address);
        const bool fits = socket_address(path, address);
        EXPECT_EQ(fits, length < room) << length;
        if (fits) {
            EXPECT_EQ(address.sun_family, AF_UNIX) << length;
            EXPECT_EQ(std::string(address.sun_path), path) << length;
        }
    }
}

}  // namespace
