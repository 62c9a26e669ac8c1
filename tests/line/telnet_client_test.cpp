#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "line/line_driver.hpp"
#include "line/port.hpp"
#include "tests/line/line_helpers.hpp"

using namespace line_test;

namespace {

constexpr const char* kTelnetClient = "/usr/bin/telnet";

// A caller's telnet client on a pty this test owns, connected over loopback
// to a socket whose accepted end is the door's telnet+fd line.
class TelnetClient : public testing::Test {
protected:
    void SetUp() override {
        if (::access(kTelnetClient, X_OK) != 0)
            GTEST_SKIP() << "no telnet client";
        client = ::forkpty(&keyboard, nullptr, nullptr, nullptr);
        ASSERT_GE(client, 0);
        if (client == 0) {
            const std::string port = std::to_string(listener.port());
            ::execl(kTelnetClient, "telnet", "127.0.0.1", port.c_str(), nullptr);
            ::_exit(127);
        }
        accepted = listener.accept_one(5000);
        ASSERT_GE(accepted, 0);
        ASSERT_TRUE(open_com1("telnet+fd:" + std::to_string(accepted)));
    }

    void TearDown() override {
        close_com1();
        if (accepted >= 0)
            ::close(accepted);
        if (client > 0) {
            ::kill(client, SIGKILL);
            ::waitpid(client, nullptr, 0);
            ::close(keyboard);
        }
    }

    // Lets the door side run (its waits flush, its polls take the client's
    // answers) as the menu would, for ms or until `until` keys are in; the
    // client's screen is swallowed.
    void take_keys(std::string& keys, int ms, std::size_t until = SIZE_MAX) {
        const auto start = SteadyClock::now();
        while (elapsed_ms(start) < ms && keys.size() < until) {
            line::line_driver()->flush_output();
            pollfd fds[2] = {{line::line_driver()->wait_fd(), POLLIN, 0}, {keyboard, POLLIN, 0}};
            ::poll(fds, 2, 10);
            if (fds[1].revents & POLLIN)
                read_until_quiet(keyboard, 0);
            while (port_data_ready())
                keys.push_back(static_cast<char>(port_receive()));
        }
    }

    Listener listener;
    pid_t client = -1;
    int keyboard = -1;
    int accepted = -1;
};

TEST_F(TelnetClient, ReachesCharacterModeSoEachKeyArrivesWithoutEnter) {
    std::string keys;
    take_keys(keys, 700);
    EXPECT_EQ(keys, "") << "negotiation only";
    write_all(keyboard, "x");
    take_keys(keys, 1500, 1);
    EXPECT_EQ(keys, "x");
    write_all(keyboard, "y");
    take_keys(keys, 1500, 2);
    EXPECT_EQ(keys, "xy");
}

}  // namespace
