/*
 * Runs one program on pseudo-terminals and keeps the caller's raw output with the time of each
 * read. start() opens the terminals, writes the node files and launches; after that, output is
 * read only when a method is called. pump() is the centre: it fills received_ and reads_ from the
 * caller's line, empties the sysop's, and notes the program's end. The wait functions loop over
 * pump(), and arrival_of() turns a byte offset into a time. start() must have opened the caller's
 * line before anything is sent or waited for.
 */
#include "bench/bench_visit.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/process.hpp"

namespace bench {
namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;

std::vector<std::string> drop_file_with(int minutes) {
    std::vector<std::string> lines = e2e::standard_drop_file();
    // Replaces the last line of the standard drop file, so that list must not be empty and must
    // end with the minutes.
    lines.back() = std::to_string(minutes);
    return lines;
}

}  // namespace

VisitSetup rich_caller(bool console_drawn) {
    VisitSetup setup;
    setup.console_drawn = console_drawn;
    setup.minutes = 30000;
    return setup;
}

VisitSetup other_program(std::string program, std::vector<std::string> args, bool console_drawn) {
    VisitSetup setup;
    setup.program = std::move(program);
    setup.args = std::move(args);
    setup.console_drawn = console_drawn;
    setup.board_locale = false;
    return setup;
}

BenchVisit::BenchVisit(VisitSetup setup) : setup_(std::move(setup)) {
    // Holds for the whole process: a write to a closed pipe then fails with an error instead of
    // ending the benchmark.
    signal(SIGPIPE, SIG_IGN);
}

BenchVisit::~BenchVisit() {
    // wait_exit() sets pid_ to -1 once it has reaped the child, so a number the system may have
    // given to another process is not killed here.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (pid_fd_ >= 0)
        ::close(pid_fd_);
}

void BenchVisit::write_node_files() {
    node_.write_dos_file("DORINFO1.DEF", drop_file_with(setup_.minutes));
    node_.write_dos_file("Brakmor.Cfg", e2e::standard_config());
}

bool BenchVisit::start() {
    caller_ = e2e::pty_open(kRows, kCols);
    if (setup_.console_drawn)
        sysop_ = e2e::pty_open(kRows, kCols);
    // A missing sysop terminal is a failure only when the console is to be drawn.
    if (!caller_ || (setup_.console_drawn && !sysop_))
        return false;
    write_node_files();
    std::vector<std::string> env = {"TERM=xterm", "PATH=/usr/local/bin:/usr/bin:/bin",
                                    "HOME=" + node_.root().string(), "BRAKMOR_COM1=" + caller_->slave_path};
    if (setup_.board_locale)
        env.push_back("LANG=C.UTF-8");
    std::vector<std::string> args = command_line();
    // Copied before the erase, which would shift other words into the place a reference points to.
    const std::string program = args.front();
    args.erase(args.begin());
    // Set before the launch, so that the program finds its line raw from its first read.
    if (setup_.line_on_stdio) {
        termios raw{};
        tcgetattr(caller_->slave.get(), &raw);
        cfmakeraw(&raw);
        tcsetattr(caller_->slave.get(), TCSANOW, &raw);
    }
    const std::string terminal = setup_.line_on_stdio ? caller_->slave_path
                                 : sysop_             ? sysop_->slave_path
                                                      : "/dev/null";
    const e2e::Launch how{program, args, env, node_.node().string(), terminal, (node_.root() / "stderr.txt").string(), -1};
    // Taken before the launch, so measured start times include creating the process.
    started_at_ = Clock::now();
    pid_ = e2e::launch(how);
    if (pid_ > 0)
        pid_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    // If only the pidfd fails, pid_ stays set and the destructor still ends the child.
    return pid_ > 0 && pid_fd_ >= 0;
}

std::vector<std::string> BenchVisit::command_line() const {
    std::vector<std::string> words = setup_.wrapper;
    words.push_back(setup_.program);
    // With a wrapper of "strace" and no arguments, the words are strace, the program, the node
    // directory.
    if (setup_.args.empty())
        words.push_back(node_.node().string());
    words.insert(words.end(), setup_.args.begin(), setup_.args.end());
    return words;
}

std::string BenchVisit::error_output() const {
    return e2e::read_file(node_.root() / "stderr.txt").value_or("");
}

void BenchVisit::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(caller_fd(), bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            // The line is full: wait up to 100 ms for room, then try the remaining bytes again.
            pollfd out{caller_fd(), POLLOUT, 0};
            poll(&out, 1, 100);
        } else {
            return;
        }
    }
}

std::size_t BenchVisit::read_caller(Clock::time_point now) {
    char buffer[8192];
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(caller_fd(), buffer, sizeof buffer);
        // Ends the loop once nothing is left, which needs a non-blocking master; a blocking one
        // would hang here.
        if (n <= 0)
            return got;
        // Noted before the append, so the offset is that of this read's first byte and reads_
        // stays sorted.
        reads_.emplace_back(received_.size(), now);
        received_.append(buffer, static_cast<std::size_t>(n));
        got += static_cast<std::size_t>(n);
    }
}

void BenchVisit::drain_sysop() {
    char buffer[8192];
    while (sysop_ && ::read(sysop_->master.get(), buffer, sizeof buffer) > 0) {
    }
}

bool BenchVisit::pump(int timeout_ms) {
    // poll() skips negative descriptors. The pidfd is left out once the end is noted, because it
    // stays readable and would make every later poll return at once.
    pollfd fds[3] = {{caller_fd(), POLLIN, 0},
                     {sysop_ ? sysop_->master.get() : -1, POLLIN, 0},
                     {ended_at_ == Clock::time_point{} ? pid_fd_ : -1, POLLIN, 0}};
    if (::poll(fds, 3, timeout_ms) <= 0)
        return false;
    const Clock::time_point now = Clock::now();
    if (fds[0].revents)
        read_caller(now);
    if (fds[1].revents)
        drain_sysop();
    if (fds[2].revents && ended_at_ == Clock::time_point{})
        ended_at_ = now;
    return true;
}

std::optional<Clock::time_point> BenchVisit::wait_for(std::string_view marker, std::size_t from,
                                                      std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Searches again from `from` after each pump, so a marker split between two reads is still
        // found.
        const std::size_t at = received_.find(marker, from);
        if (at != std::string::npos)
            return arrival_of(at + marker.size() - 1);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        // The cast cuts fractions off: 4.7 ms left becomes 4, and the added one makes the poll
        // last 5.
        pump(static_cast<int>(left.count()) + 1);
    }
}

std::optional<Clock::time_point> BenchVisit::wait_growth(std::size_t size, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (received_.size() <= size) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pump(static_cast<int>(left.count()) + 1);
    }
    return arrival_of(size);
}

Clock::time_point BenchVisit::arrival_of(std::size_t offset) const {
    // Finds the first read that begins after the offset, then steps back one. With reads at 0, 40
    // and 90, offset 89 gives the read at 40, and offset 90 the one at 90.
    const auto after = std::upper_bound(reads_.begin(), reads_.end(), offset,
                                        [](std::size_t o, const auto& read) { return o < read.first; });
    return after == reads_.begin() ? Clock::time_point{} : std::prev(after)->second;
}

std::optional<int> BenchVisit::wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (ended_at_ == Clock::time_point{} && Clock::now() < deadline)
        pump(10);
    if (ended_at_ == Clock::time_point{})
        return std::nullopt;
    read_caller();  // what the program wrote last
    drain_sysop();
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

}  // namespace bench
