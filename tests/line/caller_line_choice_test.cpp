// Which line a visit gets: the drop file's COM number and handed line
// against the sysop's settings, BRAKMOR_LINE above all of them.

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "console/caller_line.hpp"
#include "line/line_driver.hpp"
#include "line/port.hpp"
#include "tests/line/line_helpers.hpp"

using namespace line_test;

namespace {

// local: a local run; none: no line could be had.
enum class Line { local, none, named, com1, handed_socket, handed_serial };
enum class Handle { none, socket, serial };

struct Choice {
    const char* name;
    int com_port;     // as the drop file gives it: 0 for DORINFO COM0 or DOOR32.SYS comm type 0
    int comm_type;    // DOOR32.SYS line 1; -1: another drop file
    Handle handle;    // DOOR32.SYS line 2
    const char* line; // BRAKMOR_LINE: "{named}" for a socket of its own, nullptr unset
    bool com1_set;    // BRAKMOR_COM1 names a socket of its own
    Line expected;
};

// socketpair writes both descriptors through the address of peer, so peer and door must stay
// adjacent and in this order.
struct End {
    int peer = -1;
    int door = -1;
};

// Opens four candidate lines for every case, whichever of them the case uses. The door learns of
// them through settings or a handle, and the peer end that hears its byte shows which one it
// chose.
class CallerLineChoice : public testing::TestWithParam<Choice> {
protected:
    void SetUp() override {
        for (End* end : {&named_, &com1_, &socket_})
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, &end->peer), 0);
        // openpty gives the master to peer and the terminal side to door, so a serial handle is a
        // real terminal. That lets a case hand over a terminal where the drop file announces a
        // socket.
        ASSERT_EQ(::openpty(&serial_.peer, &serial_.door, nullptr, nullptr, nullptr), 0);
    }

    void TearDown() override {
        // The console and the line are reset while their descriptors are still open. The settings
        // are removed as well, because the environment belongs to the whole process and would
        // carry over into the next case.
        console_reset();
        line::line_reset();
        ::unsetenv("BRAKMOR_LINE");
        ::unsetenv("BRAKMOR_COM1");
        for (End* end : {&named_, &com1_, &socket_, &serial_})
            for (int fd : {end->peer, end->door})
                ::close(fd);
    }

    int handle_fd(Handle handle) const {
        if (handle == Handle::socket)
            return socket_.door;
        return handle == Handle::serial ? serial_.door : -1;
    }

    // The line whose far end hears a byte the door sends.
    Line line_that_hears() {
        port_send('x');
        // Without the flush the byte would stay in the transmit queue and no end would hear it.
        line::line_driver()->flush_output();
        const std::pair<Line, const End*> ends[] = {{Line::named, &named_},
                                                   {Line::com1, &com1_},
                                                   {Line::handed_socket, &socket_},
                                                   {Line::handed_serial, &serial_}};
        Line heard = Line::none;
        for (const auto& [line, end] : ends)
            if (read_until_quiet(end->peer, 20).find('x') != std::string::npos)
                heard = line;
        return heard;
    }

    Line open(const Choice& choice) {
        const std::string named = "fd:" + std::to_string(named_.door);
        // The descriptor's number is known only at run time, so {named} is replaced by it here.
        // Another text, such as fd:x, is passed on as it is.
        if (choice.line)
            ::setenv("BRAKMOR_LINE", std::string(choice.line) == "{named}" ? named.c_str() : choice.line, 1);
        if (choice.com1_set)
            ::setenv("BRAKMOR_COM1", ("fd:" + std::to_string(com1_.door)).c_str(), 1);
        const HandedLine handed{choice.comm_type, handle_fd(choice.handle)};
        if (!caller_line_open(choice.com_port, 57600, handed))
            return Line::none;
        // A local run must have no line driver. If there is one the answer is none, which no local
        // case expects, so the case fails.
        if (local_mode)
            return line::line_driver() ? Line::none : Line::local;
        return line_that_hears();
    }

    End named_, com1_, socket_, serial_;
};

TEST_P(CallerLineChoice, IsTheLineTheRulesName) {
    EXPECT_EQ(open(GetParam()), GetParam().expected);
}

constexpr const char* kNamed = "{named}";

// BRAKMOR_LINE wins wherever it is set, and if it opens nothing the visit gets no line, even for a
// local caller. A handed socket beats BRAKMOR_COM1, while a handed serial line gives way to it. A
// missing handle falls back to COM1, but a terminal handed over as a socket is refused although
// COM1 is set.
INSTANTIATE_TEST_SUITE_P(
    DropFilesAndSettings, CallerLineChoice,
    testing::Values(
        Choice{"DorinfoCom0IsLocal", 0, -1, Handle::none, nullptr, true, Line::local},
        Choice{"DorinfoCom0UnderLineSetting", 0, -1, Handle::none, kNamed, true, Line::named},
        Choice{"DorinfoCom1", 1, -1, Handle::none, nullptr, true, Line::com1},
        Choice{"DorinfoCom1UnderLineSetting", 1, -1, Handle::none, kNamed, true, Line::named},
        Choice{"Door32LocalIsLocal", 0, 0, Handle::none, nullptr, true, Line::local},
        Choice{"Door32LocalUnderLineSetting", 0, 0, Handle::none, kNamed, false, Line::named},
        Choice{"Door32Socket", 1, 2, Handle::socket, nullptr, false, Line::handed_socket},
        Choice{"Door32SocketOverCom1Setting", 1, 2, Handle::socket, nullptr, true, Line::handed_socket},
        Choice{"Door32SocketUnderLineSetting", 1, 2, Handle::socket, kNamed, true, Line::named},
        Choice{"Door32NoHandleFallsBackToCom1", 1, 2, Handle::none, nullptr, true, Line::com1},
        Choice{"Door32Serial", 1, 1, Handle::serial, nullptr, false, Line::handed_serial},
        Choice{"Door32TerminalForASocketIsRefused", 1, 2, Handle::serial, nullptr, true, Line::none},
        Choice{"Door32SerialUnderCom1Setting", 1, 1, Handle::serial, nullptr, true, Line::com1},
        Choice{"LineSettingThatOpensNothing", 0, 0, Handle::none, "fd:x", true, Line::none}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
