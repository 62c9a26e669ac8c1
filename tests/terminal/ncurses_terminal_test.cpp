// The ncurses backend on a real pseudo-terminal: a child process draws and
// reads keys on the slave; the test renders what arrived at the master with
// libvterm and compares the terminal's settings before and after.

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>

#include "screen/screen_model.hpp"
#include "terminal/ncurses_terminal.hpp"

namespace {

struct TermCase {
    const char* term;
    int bright_yellow;  // colour index that the border's yellow arrives as
    bool bold;          // bright shown as bold instead
};

void PrintTo(const TermCase& c, std::ostream* os) {
    *os << c.term;
}

constexpr TermCase kTerms[] = {
    {"xterm-256color", 11, false},
    {"xterm", 3, true},
    {"linux", 3, true},
};

// In the child: draw a framed window, take two keys, show them, and leave
// through std::exit so that the registered restore has to do its work.
[[noreturn]] void run_backend(int slave, const char* term) {
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    setenv("TERM", term, 1);
    setenv("LANG", "C.UTF-8", 1);
    screen_init();
    screen::terminal_open_default();
    if (!screen::terminal())
        _exit(3);
    win_open(2, 5, 6, 30, 1, 0x1E, 0x4F);
    win_printf("Caf\x82 \xB0\xB1\xB2\xDB");
    screen::screen_flush();
    const KeyCode first = key_wait();
    const KeyCode second = key_wait();
    win_printf("\r\n%04X %04X", first, second);
    std::exit(0);
}

// Everything the child wrote, sending the keys once the first drawing is in.
std::string collect_output(int master, pid_t child, int& status) {
    std::string out;
    bool keys_sent = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 20) > 0) {
            char bytes[4096];
            const ssize_t n = ::read(master, bytes, sizeof bytes);
            if (n > 0)
                out.append(bytes, static_cast<std::size_t>(n));
        } else if (waitpid(child, &status, WNOHANG) == child) {
            return out;
        }
        if (!keys_sent && out.find("\xE2\x96\x88") != std::string::npos) {
            EXPECT_EQ(::write(master, "\x1B[Aq", 4), 4);
            keys_sent = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the backend did not finish";
            return out;
        }
    }
}

// Renders the bytes as an 80x25 terminal with an alternate screen would.
class Rendered {
public:
    explicit Rendered(const std::string& bytes) : vt_(vterm_new(25, 80)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        vterm_input_write(vt_, bytes.data(), bytes.size());
    }
    ~Rendered() { vterm_free(vt_); }

    VTermScreenCell cell(int row, int col) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        return c;
    }
    std::u32string text(int row, int col, int length) const {
        std::u32string s;
        for (int i = 0; i < length; ++i)
            s.push_back(cell(row, col + i).chars[0]);
        return s;
    }

private:
    VTerm* vt_;
    VTermScreen* screen_;
};

int colour_index(const VTermColor& colour) {
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

class NcursesTerminal : public ::testing::TestWithParam<TermCase> {};

TEST_P(NcursesTerminal, DrawsGlyphsInColourReadsKeysAndGivesTheTerminalBack) {
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0)
        GTEST_SKIP() << "no pseudo-terminal";
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(master);
        run_backend(slave, GetParam().term);
    }
    int status = 0;
    const std::string out = collect_output(master, child, status);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_NE(out.find("\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93"), std::string::npos);
    const Rendered shown(out);
    EXPECT_EQ(shown.text(2, 5, 3), U"╔══");
    EXPECT_EQ(shown.text(3, 6, 9), U"Café ░▒▓█");
    EXPECT_EQ(shown.text(4, 6, 9), U"4800 1071");
    EXPECT_EQ(shown.text(6, 29, 2), U"═╝");
    const VTermScreenCell corner = shown.cell(2, 5);
    EXPECT_EQ(colour_index(corner.fg), GetParam().bright_yellow);
    EXPECT_EQ(colour_index(corner.bg), 4);
    EXPECT_EQ(corner.attrs.bold != 0, GetParam().bold);
    const VTermScreenCell text = shown.cell(3, 6);
    EXPECT_EQ(colour_index(text.bg), 1);

    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    close(master);
    close(slave);
}

INSTANTIATE_TEST_SUITE_P(Terms, NcursesTerminal, ::testing::ValuesIn(kTerms),
                         [](const auto& info) {
                             std::string name = info.param.term;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

}  // namespace
