/*
 * Checks the line on standard input and output: bytes both ways, the kinds of hang-up, and a
 * terminal's settings before, during and after. A forked child puts pipes or a pty on descriptors
 * 0 and 1, opens COM1 as stdio and returns its failures as text, which must be empty. The
 * redirected descriptors and signal handlers end with the child.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "line/line_driver.hpp"
#include "line/port.hpp"
#include "tests/line/line_helpers.hpp"

using namespace line_test;

namespace {

// Every check below runs in a child whose standard input and output are
// the test's own pipes or pty.
std::string complaint(bool ok, const char* what) {
    // Each failure ends in "; ", so several can be added into one readable string.
    return ok ? "" : std::string(what) + "; ";
}

struct StdioPipes {
    int to_door[2];
    int from_door[2];

    // The originals are closed after dup2, which leaves to_door[1] and from_door[0] as the test's
    // ends. Closing one of them is then a real hang-up.
    bool set_up() {
        if (::pipe(to_door) != 0 || ::pipe(from_door) != 0)
            return false;
        ::dup2(to_door[0], STDIN_FILENO);
        ::dup2(from_door[1], STDOUT_FILENO);
        ::close(to_door[0]);
        ::close(from_door[1]);
        return true;
    }
};

TEST(StdioLine, CarriesBytesBothWaysOverStandardInputAndOutput) {
    EXPECT_EQ(in_child([] {
        StdioPipes pipes;
        if (!pipes.set_up() || !open_com1("stdio"))
            return std::string("no stdio line");
        std::string bad = complaint(line::line_driver()->owns_standard_io(), "owns standard I/O");
        // A std::string is walked and not the literal, whose closing zero byte would be sent as
        // well.
        for (char c : std::string("ok\r\n"))
            port_send(static_cast<std::uint8_t>(c));
        line::line_driver()->flush_output();
        bad += complaint(read_bytes(pipes.from_door[0], 4) == "ok\r\n", "output");
        write_all(pipes.to_door[1], "k");
        bad += complaint(port_receive() == 'k', "input");
        bad += complaint(port_status() == kStatusCarrier, "carrier, no data");
        return bad;
    }), "");
}

struct HangUp {
    const char* name;
    void (*happen)(StdioPipes&);
};

// A closed reader shows only when something is written, so that entry also sends a byte and
// flushes it.
constexpr HangUp kHangUps[] = {
    {"standard input at its end", [](StdioPipes& p) { ::close(p.to_door[1]); }},
    {"standard output unread",
     [](StdioPipes& p) {
         ::close(p.from_door[0]);
         port_send('x');
         line::line_driver()->flush_output();
     }},
    {"SIGHUP", [](StdioPipes&) { ::raise(SIGHUP); }},
    {"SIGTERM", [](StdioPipes&) { ::raise(SIGTERM); }},
};

TEST(StdioLine, EveryKindOfHangUpIsNoCarrierFromThenOn) {
    for (const HangUp& hang_up : kHangUps) {
        EXPECT_EQ(in_child([&] {
            // Installed before any signal is raised; the default action of SIGHUP or SIGTERM would
            // end the child.
            line::line_signals_install();
            StdioPipes pipes;
            if (!pipes.set_up() || !open_com1("stdio"))
                return std::string("no stdio line");
            // Carrier must be there first, or its absence afterwards would prove nothing about the
            // hang-up.
            std::string bad = complaint(port_carrier() == 1, "carrier before");
            hang_up.happen(pipes);
            bad += complaint(port_carrier() == 0, "carrier after");
            bad += complaint(port_receive() == 0, "receive after");
            bad += complaint(port_status() == 0, "status after");
            return bad;
        }), "") << hang_up.name;
    }
}

// Compares field by field, because padding in the struct could differ between equal settings.
bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

// A board's cooked pty on standard I/O: raw for the visit, exactly as it was
// after.
TEST(StdioLine, ATerminalIsRawForTheVisitAndGivenBackAsItWas) {
    EXPECT_EQ(in_child([] {
        int caller = -1, door = -1;
        if (::openpty(&caller, &door, nullptr, nullptr, nullptr) != 0)
            return std::string("no pty");
        ::dup2(door, STDIN_FILENO);
        ::dup2(door, STDOUT_FILENO);
        termios before{}, during{}, after{};
        ::tcgetattr(STDIN_FILENO, &before);
        // These flags belong to the open file, which other processes may share, so a change left
        // behind would reach them too.
        const int flags_before = ::fcntl(STDIN_FILENO, F_GETFL);
        if (!open_com1("stdio"))
            return std::string("no stdio line");
        ::tcgetattr(STDIN_FILENO, &during);
        std::string bad = complaint(!(during.c_lflag & (ICANON | ECHO)), "raw input");
        write_all(caller, "k");
        bad += complaint(port_receive() == 'k', "a key without Enter");
        port_send('\n');
        line::line_driver()->flush_output();
        // Asks for two bytes though one is right: a translated newline would arrive as CR LF and
        // be caught. A correct run waits out the 200 ms.
        bad += complaint(read_bytes(caller, 2, 200) == "\n", "output untranslated");
        // The line has to be shut down before the settings are read again, since that is what
        // gives them back.
        line::line_shutdown();
        ::tcgetattr(STDIN_FILENO, &after);
        bad += complaint(same_settings(before, after), "settings restored");
        bad += complaint(::fcntl(STDIN_FILENO, F_GETFL) == flags_before, "file flags restored");
        return bad;
    }), "");
}

}  // namespace
