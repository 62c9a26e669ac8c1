/*
 * Checks which BRAKMOR_COMn values give a line and which give none, and what happens when a port's
 * device is the system's console. Values are tried on a real socket pair and a loopback listener,
 * and the console list is read from a temporary directory. The environment, the installed line and
 * the list's path belong to the whole process, so one test's leftovers would change the next one's
 * result.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "line/line_driver.hpp"
#include "line/system_console.hpp"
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

// The refused values each break one thing: fd:{fd}x has text after a good number, fd:987 is well
// formed but not expected to be open, /dev/null exists but is no terminal, and the last two have a
// doubled and an unknown prefix.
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
    // The search starts from the front each time, so the replacement must not contain the mark, or
    // the loop would not end. Here the replacements are plain numbers.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, mark.size(), with);
    return text;
}

// The listener closes on return, so the port was free for the kernel to choose and now has nobody
// behind it.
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
        // A tcp value leaves its connection waiting in the listener's queue, so it is taken out
        // before the next value. Values that should fail are not waited for.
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
    // Index 9 would be BRAKMOR_COM10, which is set to a good value above, so getting no line shows
    // that the index is out of range and not that the setting is bad.
    EXPECT_EQ(line::line_open(9), nullptr);
    EXPECT_EQ(line::line_open(-1), nullptr);
    for (const char* name : {"BRAKMOR_COM1", "BRAKMOR_COM2", "BRAKMOR_COM10"})
        ::unsetenv(name);
    ::close(pair[0]);
    ::close(pair[1]);
}

// The system's console as a COM port's default device: the port is refused
// with a line naming the setting to make; a device the sysop names is opened
// as given, console or not. The kernel's list of consoles is a file here.
class SystemConsoleTest : public ::testing::Test {
protected:
    // mkdtemp writes the chosen name into dir, which therefore has to be a writable array. Only
    // the path of the list is set here; the file does not exist until list_consoles writes it.
    void SetUp() override {
        char dir[] = "/tmp/brakmor-console-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
        list_ = dir_ + "/active";
        line::system_console_list_set(list_);
    }
    // The list is removed before its directory, since rmdir takes only an empty one.
    void TearDown() override {
        line::system_console_list_set("");
        ::unlink(list_.c_str());
        ::rmdir(dir_.c_str());
        close_com1();
    }
    // The stream is a temporary, so the file is complete and closed when this returns. A second
    // call replaces the earlier list.
    void list_consoles(const std::string& text) const { std::ofstream(list_) << text; }

    std::string dir_;
    std::string list_;
};

struct ConsoleCase {
    const char* name;
    const char* consoles;  // the kernel's list; nullptr: no list at all
    const char* device;
    bool is_console;
};

void PrintTo(const ConsoleCase& c, std::ostream* out) {
    *out << c.name;
}

// Names match whole: ttyS10 in the list does not make /dev/ttyS1 a console. They may end at a
// space, a newline or the end of the text, and the device must be given with its /dev/ path.
const ConsoleCase kConsoleCases[] = {
    {"listed_with_others", "tty0 ttyS0\n", "/dev/ttyS0", true},
    {"listed_alone", "ttyS2", "/dev/ttyS2", true},
    {"another_port", "tty0 ttyS0\n", "/dev/ttyS1", false},
    {"a_longer_name_is_another", "ttyS10\n", "/dev/ttyS1", false},
    {"outside_dev", "ttyS0\n", "ttyS0", false},
    {"no_list", nullptr, "/dev/ttyS0", false},
};

class ConsoleListTest : public SystemConsoleTest, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(ConsoleListTest, NamesTheKernelsActiveConsoles) {
    if (GetParam().consoles)
        list_consoles(GetParam().consoles);
    EXPECT_EQ(line::is_system_console(GetParam().device), GetParam().is_console);
}

INSTANTIATE_TEST_SUITE_P(Devices, ConsoleListTest, ::testing::ValuesIn(kConsoleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemConsoleTest, DefaultDeviceThatIsTheConsoleIsRefusedWithTheSettingToMake) {
    struct {
        int index;
        const char* consoles;
        // The number in the advice is the index plus one, so index 3 must name BRAKMOR_COM4.
        const char* advice;
    } const cases[] = {
        {0, "tty0 ttyS0\n", "Set BRAKMOR_COM1 to the caller's line (see brakmor(6)).\n"},
        {3, "ttyS3\n", "Set BRAKMOR_COM4 to the caller's line (see brakmor(6)).\n"},
    };
    // The variable is unset for each case, so that line_open falls back on the default device.
    for (const auto& c : cases) {
        list_consoles(c.consoles);
        ::unsetenv(("BRAKMOR_COM" + std::to_string(c.index + 1)).c_str());
        EXPECT_EQ(line::line_open(c.index), nullptr) << c.index;
        EXPECT_EQ(line::line_open_advice(), c.advice);
    }
}

TEST_F(SystemConsoleTest, DeviceTheSysopNamesIsOpenedEvenWhenItIsTheConsole) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string device = ::ptsname(master);
    // substr(5) drops "/dev/", so /dev/pts/4 is listed as pts/4, the form the list uses.
    list_consoles("tty0 " + device.substr(5) + "\n");
    // Without this the open below could succeed merely because the device was not taken for a
    // console.
    ASSERT_TRUE(line::is_system_console(device));
    EXPECT_TRUE(open_com1(device));
    EXPECT_EQ(line::line_open_advice(), "");
    close_com1();
    ::close(master);
}

}  // namespace
