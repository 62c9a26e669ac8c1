// Start-up failures as the board sees them: the message on the sysop's
// console after the program has put the terminal back, exit code 1, and one
// line for the sysop on standard error and in the system log.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"

namespace e2e {
namespace {

// Each entry is searched for on its own, so the order of these lines and the blanks between them
// on the console are not checked.
constexpr const char* kUsage[] = {
    "Oops!  The correct way to run Brakmor is to pass the parameter to DORINFO1.DEF.",
    "  However, if DORINFO1.DEF is in the current directory, simply pass an",
    "  asterisk (*).  For more information on DORINFO1.DEF, read your BBS's",
    "  documention.  For extra help, refer to the Brakmor documentation.",
    "  day.",
};

// One row of the failure table. arrange changes a default DoorSetup, so a case states just what
// makes it different; being a plain function pointer, it takes only lambdas without captures.
struct StartupFailure {
    const char* name;
    std::vector<std::string> expected;  // "{node}" stands for the node directory
    void (*arrange)(DoorSetup&);
    const char* caller_sees;  // nullptr when the caller is told nothing
    const char* report;       // the sysop's line; "{node}" as above
};

std::vector<std::string> usage() {
    return {std::begin(kUsage), std::end(kUsage)};
}

const StartupFailure kFailures[] = {
    {"no_argument", usage(), [](DoorSetup& s) { s.args = std::vector<std::string>{}; }, nullptr,
     "brakmor: started in {node} with 0 arguments; it takes one, the drop file's directory "
     "(* for the working directory)"},
    {"two_arguments", usage(), [](DoorSetup& s) { s.args = std::vector<std::string>{".", "."}; }, nullptr,
     "brakmor: started in {node} with 2 arguments; it takes one, the drop file's directory "
     "(* for the working directory)"},
    {"missing_drop_file",
     {"Oops!  Brakmor could NOT read {node}/DORINFO1.DEF.",
      "  Please be sure you are running Corvale correctly by reading the documentation."},
     [](DoorSetup& s) { s.drop_file.reset(); }, nullptr,
     "brakmor: cannot read the drop file {node}/DORINFO1.DEF: No such file or directory"},
    {"line_cannot_be_opened", {"Doesn't seem to be a FOSSIL around...  Aborting..."},
     [](DoorSetup& s) { s.com1 = "/nonexistent"; }, nullptr,
     "brakmor: cannot open the caller's line, COM1 of the drop file {node}/DORINFO1.DEF; "
     "BRAKMOR_COM1=/nonexistent"},
    {"caller_without_ansi", {"You must have ANSI to use this door!!"},
     [](DoorSetup& s) { (*s.drop_file)[9] = "0"; }, "You must have ANSI to use this door!!",
     "brakmor: the caller has no ANSI, which the door needs (the drop file {node}/DORINFO1.DEF)"},
};

// Replaces the first "{node}" and no later one; a text without it comes back unchanged. With node
// /tmp/n1, "{node}/DORINFO1.DEF" becomes "/tmp/n1/DORINFO1.DEF".
std::string with_node(std::string text, const std::string& node) {
    if (const auto at = text.find("{node}"); at != std::string::npos)
        text.replace(at, 6, node);
    return text;
}

// GoogleTest finds this by the argument's type and prints the case's name, where it would
// otherwise dump the struct's bytes.
void PrintTo(const StartupFailure& f, std::ostream* out) {
    *out << f.name;
}

class StartupFailureTest : public testing::TestWithParam<StartupFailure> {};

TEST_P(StartupFailureTest, EndsWithCodeOneAndItsMessage) {
    const StartupFailure& failure = GetParam();
    DoorSetup setup;
    // The change must be in the setup before the DoorRun is built from it. The setup is read again
    // at the end, to tell whether a drop file was laid out.
    failure.arrange(setup);
    DoorRun run(setup);
    ASSERT_TRUE(run.start());
    // The exit comes first because the checks below look at what the door leaves behind, the
    // terminal's modes among them.
    ASSERT_TRUE(run.exits_with(1));
    // The rows are joined without line breaks, so a message longer than a row is still found
    // whole.
    const std::string console = run.with_screens([](const auto&, const auto& sysop) { return sysop.flowing_text(); });
    for (const auto& text : failure.expected) {
        EXPECT_NE(console.find(with_node(text, run.node().node().string())), std::string::npos)
            << "missing: " << text << "\n" << run.report();
    }
    if (failure.caller_sees) {
        EXPECT_TRUE(run.wait_caller_text(failure.caller_sees));
    }
    // The whole of standard error is compared, so a second line or a missing newline fails the
    // case.
    EXPECT_EQ(run.door_stderr(), with_node(failure.report, run.node().node().string()) + "\n");
    EXPECT_TRUE(same_termios(run.sysop_termios(), run.sysop_termios_at_start()));
    // The vectors are compared in order, so Brakmor.Cfg must come first. missing_drop_file resets
    // drop_file and therefore expects the configuration file alone.
    std::vector<std::string> expected_files = {"Brakmor.Cfg"};
    if (setup.drop_file)
        expected_files.push_back("DORINFO1.DEF");
    EXPECT_EQ(run.node().file_names(), expected_files) << "nothing is written before the first log line";
}

// The case's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Door, StartupFailureTest, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// What the door sent the system log and its standard error, run in a mount
// namespace of its own whose /dev is a fresh tmpfs with a datagram socket of
// ours at /dev/log, where glibc's syslog sends.
struct LoggedRun {
    // When this is set, system_log holds the reason for the refusal and not a log line.
    bool namespace_refused = false;
    // The raw status from waitpid, not the exit code. It stays -1 until a complete report is
    // parsed, and WIFEXITED rejects that value, so a broken run fails the test.
    int status = -1;
    std::string standard_error;
    std::string system_log;
};

// Reads until end of file or an error. End of file comes only when every copy of the pipe's write
// end is closed, so callers close their own copy first.
std::string read_all(int fd) {
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    return text;
}

// In the child: the namespace, the log's socket, then the door with standard
// output and standard error on two pipes. Writes to out: a status line, then
// standard error and the log's first datagram, each ended by a zero byte.
[[noreturn]] void logged_child(int out, const std::string& dir) {
    // This must be opened before the tmpfs covers /dev, since the fresh mount has no null device.
    const int quiet = ::open("/dev/null", O_RDWR);
    // Making the whole tree private keeps the new /dev from spreading to the mount namespace the
    // test came from. The chain stops at the first failure, so errno below belongs to the call
    // that failed.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755") != 0) {
        // run_logged knows a refusal by this first word, so the two must change together.
        const std::string refused = "refused " + std::string(std::strerror(errno)) + "\n";
        [[maybe_unused]] const ssize_t n = ::write(out, refused.data(), refused.size());
        ::_exit(0);
    }
    // The socket is bound before the door is forked, so the log line has somewhere to go, and it
    // waits in the socket's queue until it is read after the door's end.
    const int log = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "/dev/log");
    // Leaving without a report gives the parent an empty text, which keeps the status at -1.
    if (log < 0 || ::bind(log, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        ::_exit(3);
    // Close-on-exec drops both pipe ends in the door, while the copy that dup2 puts on standard
    // error stays open.
    int error_pipe[2];
    if (::pipe2(error_pipe, O_CLOEXEC) != 0)
        ::_exit(3);
    const pid_t door = ::fork();
    if (door == 0) {
        ::dup2(quiet, STDIN_FILENO);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(error_pipe[1], STDERR_FILENO);
        // 126 for the directory and 127 for a failed exec arrive as exit codes in the status,
        // apart from the 1 the test expects.
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        char* const argv[] = {const_cast<char*>(BRAKMOR_PATH), const_cast<char*>(dir.c_str()), nullptr};
        // The door gets PATH and nothing else, so a BRAKMOR_COM1 set around the test cannot reach
        // it.
        char* const env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
        ::execve(BRAKMOR_PATH, argv, env);
        ::_exit(127);
    }
    ::close(error_pipe[1]);
    // Standard error is drained before the wait: a door blocked on a full pipe would never exit.
    const std::string standard_error = read_all(error_pipe[0]);
    int status = 0;
    ::waitpid(door, &status, 0);
    std::string datagram(8192, '\0');
    pollfd ready{log, POLLIN, 0};
    // Waits up to five seconds for the datagram; a timeout or an error counts as -1 and leaves the
    // log text empty.
    const ssize_t got = ::poll(&ready, 1, 5000) == 1 ? ::recv(log, datagram.data(), datagram.size(), 0) : -1;
    datagram.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    // Exit code 1 is the raw status 256 on Linux, so the report reads "status 256", a newline,
    // standard error, a zero byte, the datagram and a zero byte.
    const std::string report = "status " + std::to_string(status) + "\n" + standard_error + '\0' + datagram + '\0';
    [[maybe_unused]] const ssize_t n = ::write(out, report.data(), report.size());
    ::_exit(0);
}

LoggedRun run_logged(const std::string& dir) {
    int pipe_ends[2];
    LoggedRun run;
    if (::pipe(pipe_ends) != 0)
        return run;
    // The mounts are changed in a child, so the test's own process keeps its view of /dev.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        // This never returns, so the child cannot run on into the parent's code below.
        logged_child(pipe_ends[1], dir);
    }
    ::close(pipe_ends[1]);
    const std::string text = read_all(pipe_ends[0]);
    ::close(pipe_ends[0]);
    ::waitpid(child, nullptr, 0);
    if (text.starts_with("refused ")) {
        run.namespace_refused = true;
        run.system_log = text;
        return run;
    }
    const std::size_t line_end = text.find('\n');
    const std::size_t error_end = text.find('\0', line_end + 1);
    // If line_end was not found, the search for error_end merely began at 0; both are checked here
    // before either is used as a position.
    if (!text.starts_with("status ") || line_end == std::string::npos || error_end == std::string::npos)
        return run;
    // "status " is 7 characters long. In "status 256" the newline is at 10, so 3 characters are
    // taken from 7, and standard error starts at 11.
    run.status = std::stoi(text.substr(7, line_end - 7));
    run.standard_error = text.substr(line_end + 1, error_end - line_end - 1);
    run.system_log = text.substr(error_end + 1, text.find('\0', error_end + 1) - error_end - 1);
    return run;
}

TEST(StartupFailureLog, TheLineReachesTheSystemLogAndAStandardErrorOfItsOwn) {
    // The node directory is given no drop file, which is the failure this test reports on.
    NodeDir node;
    const LoggedRun run = run_logged(node.node().string());
    // A new mount namespace needs privileges that a test machine may not give, so a refusal skips
    // the test.
    if (run.namespace_refused)
        GTEST_SKIP() << "no mount namespace of our own here (" << run.system_log << ")";
    const std::string report = "brakmor: cannot read the drop file " + node.node().string() +
                               "/DORINFO1.DEF: No such file or directory";
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_EQ(run.standard_error, report + "\n");
    // <11>: facility user (8) and priority error (3), then the time, the
    // ident with the process's number, and the line.
    EXPECT_TRUE(run.system_log.starts_with("<11>")) << run.system_log;
    EXPECT_NE(run.system_log.find(" brakmor["), std::string::npos) << run.system_log;
    // The logged line ends without the newline that standard error has.
    EXPECT_TRUE(run.system_log.ends_with("]: " + report)) << run.system_log;
}

}  // namespace
}  // namespace e2e
