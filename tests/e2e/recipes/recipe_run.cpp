/*
 * Runs a program on a terminal and plays the two people at it, the caller on a line and the sysop
 * at that terminal. Everything happens in one thread: the wait methods and exits_with call pump,
 * which polls both descriptors, feeds what arrived to the two screens and collects the exit
 * status. Nothing is read between those calls. The caller's line must be set with caller_on or
 * caller_owns before text can be awaited on it. The functions at the end make the loopback sockets
 * that such a line can use.
 */
#include "tests/e2e/recipes/recipe_run.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

namespace recipes {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::string> node_drop_file() {
    return {"Recipe Test Board", "Sam", "Sysop", "COM1", "57600 BAUD,N,8,1", "0",
            "JOHN", "SMITH", "NEW YORK, NY", "1", "50", "45"};
}

// What the sysop's screen sends back goes to the door as typed keys. The callback holds this, so
// the object must stay where it is.
RecipeRun::RecipeRun() : sysop_(25, 80, [this](std::string_view keys) { sysop_type(keys); }) {
    fs::create_directories(home());
    fs::create_directories(tmp());
    fs::copy_file(kSamples / "Brakmor.Cfg", home() / "Brakmor.Cfg");
}

RecipeRun::~RecipeRun() {
    // Once status_ is set the pid has been collected and may belong to another process, so it must
    // not be killed. The blocking waitpid leaves no zombie.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string RecipeRun::path_variable() const {
    // The program's own directory comes first, so its bare name finds this build before an
    // installed one.
    return "PATH=" + fs::path(kProgram).parent_path().string() + ":/usr/bin:/bin";
}

// The number is handed on before the move empties fd. Lines given straight to caller_on stay the
// property of whoever opened them.
void RecipeRun::caller_owns(e2e::UniqueFd fd, bool telnet) {
    caller_on(fd.get(), telnet);
    owned_caller_fd_ = std::move(fd);
}

// A fresh caller's screen for every line.
void RecipeRun::caller_on(int fd, bool telnet) {
    caller_fd_ = fd;
    line_open_ = true;
    decoder_ = std::make_unique<e2e::CallerDecoder>(false);
    caller_ = std::make_unique<e2e::TerminalScreen>(25, 80, [this](std::string_view answer) { caller_type(answer); });
    telnet_.reset();
    if (!telnet)
        return;
    // Bytes from the peer go out through the first callback. The second gets the received data and
    // treats it as read_caller treats a plain line.
    telnet_ = std::make_unique<e2e::TelnetPeer>(
        [this](std::string_view bytes) {
            [[maybe_unused]] auto n = ::write(caller_fd_, bytes.data(), bytes.size());
        },
        [this](std::string_view data) {
            caller_bytes_ += data;
            caller_->feed(decoder_->decode(data));
        });
}

// Without a terminal from outside a new pty is opened. One passed in is only pointed to, so it
// must outlive this run.
testing::AssertionResult RecipeRun::start(const std::string& program, const std::vector<std::string>& args,
                                          const std::vector<std::string>& env, const std::string& cwd,
                                          const e2e::Pty* door_terminal, int inherited) {
    if (!door_terminal) {
        own_terminal_ = e2e::pty_open(25, 80);
        if (!own_terminal_)
            return testing::AssertionFailure() << "no pty for the door's terminal";
        door_terminal = &*own_terminal_;
    }
    door_terminal_ = door_terminal;
    const std::string stderr_path = (dirs_.root() / "stderr").string();
    pid_ = e2e::launch({program, args, env, cwd, door_terminal->slave_path, stderr_path, inherited});
    if (pid_ < 0)
        return testing::AssertionFailure() << "cannot start " << program;
    return testing::AssertionSuccess();
}

void RecipeRun::caller_type(std::string_view bytes) {
    if (telnet_)
        telnet_->send(bytes);
    else if (line_open_)
        [[maybe_unused]] auto n = ::write(caller_fd_, bytes.data(), bytes.size());
}

void RecipeRun::sysop_type(std::string_view text) {
    if (door_terminal_)
        [[maybe_unused]] auto n = ::write(door_terminal_->master.get(), text.data(), text.size());
}

// False once the line has closed.
bool RecipeRun::read_caller() {
    char buffer[4096];
    const ssize_t n = ::read(caller_fd_, buffer, sizeof buffer);
    // Nothing to read yet, or an interrupted read, leaves the line open. End of file and other
    // errors count as closed.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    if (n <= 0)
        return false;
    if (telnet_)
        telnet_->receive({buffer, static_cast<std::size_t>(n)});
    else {
        caller_bytes_.append(buffer, static_cast<std::size_t>(n));
        caller_->feed(decoder_->decode({buffer, static_cast<std::size_t>(n)}));
    }
    return true;
}

void RecipeRun::read_door_terminal() {
    char buffer[4096];
    const ssize_t n = ::read(door_terminal_->master.get(), buffer, sizeof buffer);
    if (n <= 0)
        return;
    sysop_bytes_.append(buffer, static_cast<std::size_t>(n));
    sysop_.feed({buffer, static_cast<std::size_t>(n)});
}

void RecipeRun::take_exit() {
    int status = 0;
    // The status can be fetched only once, so it is kept and waitpid is not asked again.
    if (pid_ > 0 && !status_ && ::waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = status;
}

void RecipeRun::pump(int timeout_ms) {
    // poll skips entries whose descriptor is -1, so a closed line or absent terminal needs no
    // special case.
    pollfd fds[2] = {{-1, POLLIN, 0}, {-1, POLLIN, 0}};
    if (line_open_)
        fds[0].fd = caller_fd_;
    // When the door's terminal is also the caller's line, it is read as the caller's only. Two
    // readers would each get part of the output.
    if (door_terminal_ && door_terminal_->master.get() != caller_fd_)
        fds[1].fd = door_terminal_->master.get();
    ::poll(fds, 2, timeout_ms);
    // Any event leads to a read, a hang-up included, because the read is what finds out that the
    // line has closed.
    if (fds[0].revents && !read_caller())
        line_open_ = false;
    if (fds[1].revents & POLLIN)
        read_door_terminal();
    take_exit();
}

testing::AssertionResult RecipeRun::wait_text(const e2e::TerminalScreen& screen, std::string_view who,
                                              std::string_view text, Duration timeout) {
    const auto deadline = Clock::now() + timeout;
    // The screen is looked at before the clock, so text already there succeeds even with a zero
    // timeout. Only what stands on the screen between two pumps counts.
    while (!screen.shows(text)) {
        if (Clock::now() > deadline)
            return testing::AssertionFailure() << "the " << who << " never saw \"" << text << "\"\n" << report();
        pump(20);
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult RecipeRun::wait_caller_text(std::string_view text, Duration timeout) {
    if (!caller_)
        return testing::AssertionFailure() << "no caller's line";
    return wait_text(*caller_, "caller", text, timeout);
}

testing::AssertionResult RecipeRun::wait_sysop_text(std::string_view text, Duration timeout) {
    return wait_text(sysop_, "sysop", text, timeout);
}

testing::AssertionResult RecipeRun::wait_line_closed(Duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (line_open_) {
        if (Clock::now() > deadline)
            return testing::AssertionFailure() << "the line stayed open\n" << report();
        pump(20);
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult RecipeRun::exits_with(int code, Duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!status_ && Clock::now() < deadline)
        pump(20);
    // One more round takes in output left behind by the ended program, so that the report can show
    // it, and catches an exit right at the deadline.
    pump(0);
    if (!status_)
        return testing::AssertionFailure() << "still running\n" << report();
    // WIFEXITED has to be asked first: a raw status of 9 means killed by signal 9, yet its
    // WEXITSTATUS is 0 and would pass for a clean exit.
    if (!WIFEXITED(*status_) || WEXITSTATUS(*status_) != code)
        return testing::AssertionFailure() << e2e::describe_status(*status_) << ", not exit code " << code
                                           << "\n" << report();
    return testing::AssertionSuccess();
}

// The descriptor is closed only if this object owns it. The caller's screen is kept, so a later
// report still shows what was last on it.
void RecipeRun::hang_up_line() {
    telnet_.reset();
    owned_caller_fd_.reset();
    caller_fd_ = -1;
    line_open_ = false;
}

std::string RecipeRun::report() const {
    std::ostringstream out;
    if (caller_)
        out << e2e::numbered_text(*caller_, "caller");
    out << e2e::numbered_text(sysop_, "the door's own terminal") << "standard error:\n"
        << read_text(dirs_.root() / "stderr") << "\n";
    return out.str();
}

Listener listen_local() {
    Listener listener{e2e::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), 0};
    // The port stays 0, so the kernel picks a free one and parallel runs do not collide.
    // getsockname then tells which it was. On failure an empty Listener comes back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    if (::bind(listener.fd.get(), any, length) != 0 || ::listen(listener.fd.get(), 4) != 0 ||
        ::getsockname(listener.fd.get(), any, &length) != 0)
        return {};
    listener.port = ntohs(address.sin_port);
    return listener;
}

e2e::UniqueFd accept_within(int listener, Duration timeout) {
    pollfd ready{listener, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(timeout.count())) != 1)
        return {};
    // The socket is non-blocking because pump reads from it and must never get stuck there.
    return e2e::UniqueFd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
}

e2e::UniqueFd connect_local(int port, Duration timeout) {
    const auto deadline = Clock::now() + timeout;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    while (Clock::now() < deadline) {
        // Each try takes a new socket, since one whose connect failed cannot portably be used
        // again. The retries give a server time to start listening.
        e2e::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            ::fcntl(fd.get(), F_SETFL, O_NONBLOCK);
            return fd;
        }
        std::this_thread::sleep_for(Duration(50));
    }
    return {};
}

// A file that cannot be opened reads as empty text, which lets report run before anything was
// started.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace recipes
