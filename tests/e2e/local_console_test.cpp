// A local run needs the sysop's console: with standard output no terminal,
// or a TERM that terminfo does not know, no one could play it, so the door
// refuses it at once with exit code 1 and says why, on standard output and
// in its report on standard error, and logs no visit.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/node_dir.hpp"
#include "tests/e2e/process.hpp"
#include "tests/e2e/pty.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct ConsoleCase {
    const char* name;
    bool terminal;     // standard input and output a pty (else a file)
    const char* term;  // TERM
    const char* why;   // what the message says
};

void PrintTo(const ConsoleCase& c, std::ostream* out) {
    *out << c.name;
}

// The exit status within the bound, or nullopt (the door is then killed).
std::optional<int> wait_exit(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const std::optional<int> status = reap(pid))
            return status;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    reap(pid);
    return std::nullopt;
}

class LocalConsoleTest : public testing::TestWithParam<ConsoleCase> {};

TEST_P(LocalConsoleTest, NoUsableConsoleIsRefusedAtTheStart) {
    const ConsoleCase& c = GetParam();
    NodeDir node;
    std::vector<std::string> drop = standard_drop_file();
    drop[3] = "COM0";
    node.write_dos_file("DORINFO1.DEF", drop);
    node.write_dos_file("Brakmor.Cfg", standard_config());
    std::optional<Pty> pty;
    const std::string out_file = (node.root() / "stdout.txt").string();
    if (c.terminal) {
        pty = pty_open(kRows, kCols);
        if (!pty)
            GTEST_SKIP() << "no pseudo-terminal";
    } else {
        std::ofstream{out_file};
    }
    Launch how;
    how.program = BRAKMOR_PATH;
    how.args = {node.node().string()};
    how.env = {std::string("TERM=") + c.term, "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    how.cwd = node.root().string();
    how.terminal = c.terminal ? pty->slave_path : out_file;
    how.stderr_path = (node.root() / "stderr.txt").string();
    const pid_t pid = launch(how);
    ASSERT_GT(pid, 0);
    const std::optional<int> status = wait_exit(pid);
    ASSERT_TRUE(status) << "still running: no one can play it";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe_status(*status);
    const std::string err = read_file(node.root() / "stderr.txt").value_or("");
    EXPECT_NE(err.find("local run refused"), std::string::npos) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    if (!c.terminal) {
        const std::string out = read_file(out_file).value_or("");
        EXPECT_NE(out.find("A local run needs the sysop's console"), std::string::npos) << out;
    }
    EXPECT_FALSE(node.read("Brakmor.Log").has_value()) << "a visit was logged";
}

INSTANTIATE_TEST_SUITE_P(
    Door, LocalConsoleTest,
    testing::Values(ConsoleCase{"output_to_a_file", false, "xterm", "not a terminal"},
                    ConsoleCase{"unknown_term", true, "brakmor-no-such-terminal", "unknown to terminfo"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
