#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "line/line_driver.hpp"
#include "line/port.hpp"
#include "tests/line/line_helpers.hpp"

using namespace line_test;

namespace {

// "{fd}" stands for an open socket, "{port}" for a listening loopback port,
// "{closed}" for a port that nobody listens on.
struct Selection {
    const char* value;
    bool opens;
};

constexpr Selection kSelections[] = {
    {"fd:{fd}", true},
    {"telnet+fd:{fd}", true},
    {"tcp:127.0.0.1:{port}", true},
    {"telnet+tcp:localhost:{port}", true},
    {"fd:", false},
    {"fd:x", false},
    {"fd:{fd}x", false},
    {"fd:-1", false},
    {"fd:987", false},
    {"", false},
    {"/nonexistent/ttyS7", false},
    {"/dev/null", false},
    {"tcp:127.0.0.1:{closed}", false},
    {"tcp:127.0.0.1", false},
    {"tcp::{port}", false},
    {"telnet+telnet+fd:{fd}", false},
    {"ssh+fd:{fd}", false},
};

std::string replace(std::string text, const std::string& mark, const std::string& with) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, mark.size(), with);
    return text;
}

int unused_port() {
    Listener gone;
    return gone.port();
}

TEST(LineOpen, TheSettingChoosesTheLineAndABadOneGivesNone) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    Listener listener;
    const std::string closed = std::to_string(unused_port());
    for (const Selection& selection : kSelections) {
        std::string value = replace(selection.value, "{fd}", std::to_string(pair[1]));
        value = replace(value, "{port}", std::to_string(listener.port()));
        value = replace(value, "{closed}", closed);
        EXPECT_EQ(open_com1(value), selection.opens) << '"' << value << '"';
        close_com1();
        const int accepted = listener.accept_one(selection.opens ? 100 : 0);
        if (accepted >= 0)
            ::close(accepted);
    }
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(LineOpen, ComNumberNamesItsOwnVariableFromOneToNine) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const std::string good = "fd:" + std::to_string(pair[1]);
    ::setenv("BRAKMOR_COM1", "fd:x", 1);
    ::setenv("BRAKMOR_COM2", good.c_str(), 1);
    ::setenv("BRAKMOR_COM10", good.c_str(), 1);
    EXPECT_EQ(line::line_open(0), nullptr);
    EXPECT_NE(line::line_open(1), nullptr);
    EXPECT_EQ(line::line_open(9), nullptr);
    EXPECT_EQ(line::line_open(-1), nullptr);
    for (const char* name : {"BRAKMOR_COM1", "BRAKMOR_COM2", "BRAKMOR_COM10"})
        ::unsetenv(name);
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace
