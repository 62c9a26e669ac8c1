// brakmor-console: the sysop's terminal attached to a visit's console, or
// the list of the visits that offer one. The protocol is in
// common/console_protocol.hpp; the detach key is Ctrl-].

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/console_protocol.hpp"
#include "common/file_ops.hpp"

namespace {

namespace protocol = console_protocol;

constexpr char kDetachKey = 0x1D;  // Ctrl-]
constexpr int kAnswerMs = 2000;
constexpr const char* kDefaultDir = "/run/brakmor";

// Written by on_signal and read in copy_both_ways. Both ends are non-blocking, so a full pipe
// cannot hang the handler, and draining it stops after the last byte.
int signal_pipe[2] = {-1, -1};

// Does nothing but write, which is async-signal-safe; the loop does the real work. errno is put
// back so that the interrupted code does not see the handler's.
extern "C" void on_signal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

// Set but empty counts as unset: both give kDefaultDir.
std::string consoles_dir() {
    const char* dir = std::getenv("BRAKMOR_CONSOLES");
    return dir && *dir ? dir : kDefaultDir;
}

// A connection to dir/node whose other end is our own user or root; -1
// with the reason on standard error otherwise (quiet when quiet).
int connect_node(const std::string& dir, const std::string& node, bool quiet) {
    const std::string path = dir + "/" + node;
    sockaddr_un address;
    if (!protocol::socket_address(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (!quiet)
            std::fprintf(stderr, "brakmor-console: %s: %s\n", path.c_str(), std::strerror(errno));
        ::close(fd);
        return -1;
    }
    long uid = -1;
    // Checked before a byte goes either way, so that no other user's process gets the keys or
    // writes to this terminal.
    if (!protocol::peer_trusted(fd, &uid)) {
        if (!quiet)
            std::fprintf(stderr, "brakmor-console: %s is served by uid %ld, neither ours nor root\n", path.c_str(), uid);
        ::close(fd);
        return -1;
    }
    return fd;
}

// The first line the door sends, without its line end; what came after it
// stays in rest. nullopt when none comes in time.
std::optional<std::string> read_answer(int fd, std::string& rest) {
    std::string bytes;
    char buffer[4096];
    // The line may come in pieces. kAnswerMs limits each wait, not the whole line: one in three
    // pieces can take almost 6 seconds.
    while (bytes.find('\n') == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, kAnswerMs) <= 0)
            return std::nullopt;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t newline = bytes.find('\n');
    // The first frame can arrive in the same read as the answer: "ok 3\nabc" returns "ok 3" and
    // leaves "abc" in rest, which attach_node must show before it reads more.
    rest = bytes.substr(newline + 1);
    return bytes.substr(0, newline);
}

std::vector<std::string> socket_names(const std::string& dir) {
    std::vector<std::string> names;
    for (const file_ops::DirectoryEntry& entry : file_ops::directory_entries(dir)) {
        struct stat info {};
        const std::string path = dir + "/" + entry.name;
        // With lstat a symbolic link is left out, even one that leads to a socket.
        if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            names.push_back(entry.name);
    }
    // Shorter names first puts node numbers in numeric order, 2, 10, 11, where plain byte order
    // would give 10, 11, 2.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

// The doors are asked one after another, so a silent one holds up the list for kAnswerMs and is
// then left out.
int list_nodes(const std::string& dir) {
    std::vector<protocol::Status> found;
    for (const std::string& name : socket_names(dir)) {
        // Quiet, because a socket left behind by a killed visit refuses the connection and is
        // merely skipped.
        const int fd = connect_node(dir, name, true);
        if (fd < 0)
            continue;
        std::string rest;
        std::optional<std::string> line;
        protocol::Hello list;
        // The door answers a list request with its status line and closes, so asking never
        // disturbs an attached console.
        list.list = true;
        if (file_ops::write_all(fd, protocol::hello_line(list)))
            line = read_answer(fd, rest);
        ::close(fd);
        if (std::optional<protocol::Status> status = line ? protocol::status_parse(*line) : std::nullopt)
            found.push_back(*status);
    }
    if (found.empty()) {
        std::printf("No node has a console in %s.\n", dir.c_str());
        return 0;
    }
    std::printf("%-6s %-36s %7s  %s\n", "NODE", "CALLER", "MINUTES", "DOING");
    for (const protocol::Status& status : found)
        std::printf("%-6s %-36s %7d  %s\n", status.node.c_str(), status.name.c_str(), status.minutes,
                    status.activity.c_str());
    return 0;
}

// The terminal raw for as long as this lives, given back on every way out
// that runs destructors; the signals that end the client end its loop.
class RawTerminal {
public:
    RawTerminal() {
        // Fails when standard input is not a terminal; set_ then stays false and the destructor
        // has no settings to put back.
        if (::tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        // A copy, so that saved_ keeps the old settings. Raw mode also stops the terminal making
        // signals from keys: Ctrl-C goes to the door as a byte.
        termios raw = saved_;
        ::cfmakeraw(&raw);
        // A read returns as soon as one byte is there, with no timer.
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        set_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    ~RawTerminal() {
        // Resets the colours and starts a new line, so that the shell's prompt does not land
        // inside the last frame.
        file_ops::write_all(STDOUT_FILENO, "\033[0m\r\n");
        if (set_)
            ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    // A copy's destructor would put the old settings back while the first object still needs raw
    // mode.
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

private:
    termios saved_{};
    bool set_ = false;
};

void catch_signals() {
    // The pipe comes before the handlers that write to it. Without one the signals keep their
    // earlier actions, and poll skips the descriptor of -1.
    if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGQUIT})
        ::sigaction(signal, &action, nullptr);
}

winsize terminal_size() {
    winsize size{};
    // Output that is no terminal, or one that reports a zero, counts as 25 rows by 80 columns.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        size = {25, 80, 0, 0};
    return size;
}

// Why copying stopped. Only door_closed gets a message from attach_node; all three exit with 0.
enum class Ended { detached, door_closed, signalled };

// Keys to the door, and its bytes to the terminal, until one side ends.
Ended copy_both_ways(int fd) {
    pollfd watched[3] = {{STDIN_FILENO, POLLIN, 0}, {fd, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
    char buffer[16384];
    for (;;) {
        if (::poll(watched, 3, -1) < 0) {
            // A caught signal interrupts poll, but its byte is already in the pipe, so the next
            // poll returns at once.
            if (errno == EINTR)
                continue;
            return Ended::door_closed;
        }
        if (watched[2].revents) {
            char signal = 0;
            bool ending = false;
            // Drained whole before acting: five resizes in a row make one size message, with the
            // size read after the last. One ending signal among them is enough to stop.
            while (::read(signal_pipe[0], &signal, 1) == 1)
                ending = ending || signal != SIGWINCH;
            if (ending)
                return Ended::signalled;
            const winsize size = terminal_size();
            const std::string payload = protocol::size_payload(size.ws_row, size.ws_col);
            file_ops::write_all(fd, protocol::message(protocol::kSize, payload));
        }
        // Any event counts, hang-up and error included; recv then gives 0 or -1 and the loop ends.
        if (watched[1].revents) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // n is tested before the cast, which would turn -1 into a huge length.
            if (n <= 0 || !file_ops::write_all(STDOUT_FILENO, {buffer, static_cast<std::size_t>(n)}))
                return Ended::door_closed;
        }
        if (watched[0].revents) {
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                return Ended::detached;
            // One read becomes one message. The door takes an escape that ends a message for the
            // Esc key, so a key's sequence must not be split across messages.
            const std::string_view keys(buffer, static_cast<std::size_t>(n));
            // Keys typed before the detach key still go out, those after it are dropped: "ab",
            // Ctrl-], "c" sends "ab" and detaches. Without it, npos makes substr take everything.
            const std::size_t detach = keys.find(kDetachKey);
            if (!keys.substr(0, detach).empty())
                file_ops::write_all(fd, protocol::message(protocol::kKeys, keys.substr(0, detach)));
            if (detach != std::string_view::npos)
                return Ended::detached;
        }
    }
}

bool locale_is_utf8() {
    // Until this call the program runs in the "C" locale, whatever the environment says, and
    // nl_langinfo would report that one's character set.
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

int attach_node(const std::string& dir, const std::string& node, bool takeover) {
    const int fd = connect_node(dir, node, false);
    if (fd < 0)
        return 1;
    // Before the size is read, so that a later resize leaves its byte in the pipe and
    // copy_both_ways sends the new size.
    catch_signals();
    const winsize size = terminal_size();
    const char* term = std::getenv("TERM");
    // An unset or empty TERM goes out as "ansi". A type the door does not know brings back an
    // "error" line.
    protocol::Hello hello{false, term && *term ? term : "ansi", size.ws_row, size.ws_col, locale_is_utf8(), takeover};
    std::string rest;
    std::optional<std::string> answer;
    if (file_ops::write_all(fd, protocol::hello_line(hello)))
        answer = read_answer(fd, rest);
    // "ok 3" goes on to the session and "busy 3" earns the hint about -t; any other line, such as
    // "error 3: no terminal type foo here", is shown as it came.
    if (!answer || !answer->starts_with("ok ")) {
        if (answer && answer->starts_with("busy "))
            std::fprintf(stderr, "brakmor-console: node %s has a console attached already; -t takes it over\n",
                         node.c_str());
        else
            std::fprintf(stderr, "brakmor-console: node %s: %s\n", node.c_str(),
                         answer ? answer->c_str() : "no answer from the door");
        ::close(fd);
        return 1;
    }
    Ended ended;
    {
        // Lives in a block of its own so that the terminal is back to normal before the message
        // below is printed.
        RawTerminal raw;
        file_ops::write_all(STDOUT_FILENO, rest);
        ended = copy_both_ways(fd);
    }
    ::close(fd);
    if (ended == Ended::door_closed)
        std::fprintf(stderr, "brakmor-console: node %s: the console has closed (the visit ended, or another "
                             "console took it over)\n", node.c_str());
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: brakmor-console [-t] [NODE]\n"
                         "  With NODE, attach to that node's console (Ctrl-] detaches; -t takes over\n"
                         "  from a console attached already); without, list the nodes with a console.\n"
                         "  The sockets are in $BRAKMOR_CONSOLES, else %s.\n", kDefaultDir);
    return 2;
}

}  // namespace

// Exits with 0 after a list or a session, 1 when attaching fails and 2 on wrong usage.
int main(int argc, char** argv) {
    // A door that has gone makes a write fail, rather than end the client.
    ::signal(SIGPIPE, SIG_IGN);
    bool takeover = false;
    std::vector<std::string> nodes;
    for (int i = 1; i < argc; ++i) {
        // Options and NODE may come in either order. A name with a slash is refused, because it is
        // joined to the directory as a single file name.
        const std::string arg = argv[i];
        if (arg == "-t")
            takeover = true;
        else if (arg.empty() || arg.front() == '-' || arg.find('/') != std::string::npos)
            return usage();
        else
            nodes.push_back(arg);
    }
    if (nodes.size() > 1)
        return usage();
    const std::string dir = consoles_dir();
    // Without a node, -t has no effect.
    return nodes.empty() ? list_nodes(dir) : attach_node(dir, nodes[0], takeover);
}
