/*
 * Drives the door in a tmux pane. The constructor writes the drop file and the configurations,
 * start() opens the session, and the calls that type, resize or look each run the tmux client
 * through tmux(), which finds the same server by its -L name and TMUX_TMPDIR. Screens are polled:
 * wait_pane() renders a fresh capture() on each turn. The exit code takes another path, through a
 * status file that the pane's shell writes when the program ends. Typing, resizing and capturing
 * need start() first, since new-session brings the server up.
 */
#include "tests/e2e/tmux_door.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/door_run.hpp"

namespace e2e {
namespace {

// With the pid it keeps server names apart: for pid 500 the first two end in 500-0 and 500-1.
std::atomic<int> servers{0};

}  // namespace

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

TmuxDoor::TmuxDoor(PaneSize size) : size_(size) {
    server_ = "brakmor-" + std::to_string(::getpid()) + "-" + std::to_string(servers++);
    tmpdir_ = (node_.root() / "tmux").string();
    std::filesystem::create_directory(tmpdir_);
    std::ofstream conf(node_.root() / "tmux.conf");
    // Without a status line the pane has all rows of the window, so a session of 80x25 gives the
    // door 25 rows, not 24.
    conf << "set -g status off\nset -g default-terminal tmux-256color\nset -g escape-time 0\n";
    std::vector<std::string> drop = standard_drop_file();
    drop[3] = "COM0";
    node_.write_dos_file("DORINFO1.DEF", drop);
    node_.write_dos_file("Brakmor.Cfg", standard_config());
}

TmuxDoor::~TmuxDoor() {
    if (started_)
        tmux({"kill-server"});
}

// Returns what the client wrote. A failed pipe, a failed exec and a command that prints nothing
// all give an empty string, which start_command() takes as its sign of failure.
std::string TmuxDoor::tmux(std::vector<std::string> args) const {
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const std::string conf = (node_.root() / "tmux.conf").string();
    std::vector<std::string> argv = {"tmux", "-u", "-L", server_, "-f", conf};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        const std::string tmp = "TMUX_TMPDIR=" + tmpdir_;
        // execve passes just these variables, so a TMUX or TERM from the tester's own shell cannot
        // reach the client.
        std::string env_text[] = {tmp, "LANG=C.UTF-8", "PATH=/usr/local/bin:/usr/bin:/bin",
                                  "HOME=" + node_.root().string()};
        char* env[] = {env_text[0].data(), env_text[1].data(), env_text[2].data(), env_text[3].data(), nullptr};
        ::execve("/usr/bin/tmux", raw.data(), env);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char bytes[4096];
    // End of file comes only because the parent has closed its own write end; waiting for the
    // child before reading could hang once the output fills the pipe.
    for (ssize_t n; (n = ::read(out[0], bytes, sizeof bytes)) > 0;)
        text.append(bytes, static_cast<std::size_t>(n));
    ::close(out[0]);
    ::waitpid(child, nullptr, 0);
    return text;
}

// The pane's shell runs the door, keeps its exit code and stays, so that
// what the door left on the terminal and the cursor can be looked at.
testing::AssertionResult TmuxDoor::start() {
    return start_command(quoted(BRAKMOR_PATH) + " " + quoted(node_.node().string()));
}

testing::AssertionResult TmuxDoor::start_command(const std::string& program) {
    const std::string node = node_.node().string();
    // $? must be read straight after the program, before another command replaces it. exec turns
    // the shell itself into sleep, so from then on door_pid() finds no child.
    const std::string command =
        program + "; echo $? > " + quoted((node_.root() / "status").string()) + "; exec sleep 600";
    tmux({"new-session", "-d", "-x", std::to_string(size_.cols), "-y", std::to_string(size_.rows), "-c", node,
          "-e", "LANG=C.UTF-8", command});
    // Set before the check, so the destructor sends kill-server even when the check fails.
    started_ = true;
    if (tmux({"list-panes", "-F", "#{pane_width}x#{pane_height}"}).empty())
        return testing::AssertionFailure() << "tmux did not start";
    return testing::AssertionSuccess();
}

void TmuxDoor::resize(PaneSize size) {
    size_ = size;
    tmux({"resize-window", "-x", std::to_string(size.cols), "-y", std::to_string(size.rows)});
}

void TmuxDoor::type(const std::string& text) {
    tmux({"send-keys", "-l", text});
}

void TmuxDoor::press(const std::string& key) {
    tmux({"send-keys", key});
}

// capture-pane gives each row with its colours as escape sequences; the
// rows, joined by CR LF, are rendered on a terminal of the pane's size; a
// row carries on in the colours the row before it ended in.
std::unique_ptr<TerminalScreen> TmuxDoor::capture() {
    std::istringstream size_text(tmux({"display-message", "-p", "#{pane_width} #{pane_height}"}));
    int cols = 0, rows = 0;
    size_text >> cols >> rows;
    auto screen = std::make_unique<TerminalScreen>(rows > 0 ? rows : 1, cols > 0 ? cols : 1, [](std::string_view) {});
    // -N keeps trailing blanks, so a coloured background at the end of a row is not lost.
    std::istringstream lines(tmux({"capture-pane", "-p", "-e", "-N"}));
    std::string line;
    // CR LF goes before a row, not after it, since one after the last row would scroll the screen.
    for (int row = 0; std::getline(lines, line) && row < rows; ++row)
        screen->feed((row ? "\r\n" : "") + line);
    return screen;
}

CursorPos TmuxDoor::cursor() {
    std::istringstream text(tmux({"display-message", "-p", "#{cursor_y} #{cursor_x}"}));
    CursorPos at;
    text >> at.row >> at.col;
    return at;
}

std::optional<pid_t> TmuxDoor::door_pid() {
    const std::string shell = tmux({"display-message", "-p", "#{pane_pid}"});
    std::ifstream children("/proc/" + std::to_string(std::atoi(shell.c_str())) + "/task/" +
                           std::to_string(std::atoi(shell.c_str())) + "/children");
    pid_t pid = 0;
    if (children >> pid && pid > 0)
        return pid;
    return std::nullopt;
}

std::optional<int> TmuxDoor::exit_code() const {
    std::ifstream status(node_.root() / "status");
    int code = -1;
    // The shell creates the file before echo fills it, so an empty file still counts as running.
    if (status >> code)
        return code;
    return std::nullopt;
}

testing::AssertionResult TmuxDoor::wait_pane(const std::string& what, const PaneCheck& check,
                                             std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The look comes before the deadline, so a timeout of zero still checks the pane once, and
        // a failure prints the very capture that was refused.
        std::unique_ptr<TerminalScreen> pane = capture();
        if (check(*pane))
            return testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() > deadline)
            return testing::AssertionFailure() << "the pane never showed " << what << "\n"
                                               << numbered_text(*pane, "pane");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

testing::AssertionResult TmuxDoor::wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exit_code()) {
        if (std::chrono::steady_clock::now() > deadline)
            return testing::AssertionFailure() << "the door did not end within " << timeout.count() << " ms";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return testing::AssertionSuccess();
}

}  // namespace e2e
