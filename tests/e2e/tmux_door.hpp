#pragma once
// A local run of the door in a real terminal emulator: tmux on a private
// server, its pane the sysop's terminal, driven with resize-window,
// send-keys and capture-pane as a sysop at the keyboard would drive it.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/node_dir.hpp"
#include "tests/e2e/terminal_screen.hpp"

namespace e2e {

struct PaneSize {
    int cols;
    int rows;
};

inline void PrintTo(const PaneSize& size, std::ostream* out) {
    *out << size.cols << "x" << size.rows;
}

class TmuxDoor {
public:
    using PaneCheck = std::function<bool(const TerminalScreen& pane)>;

    // A server of its own (a unique -L name under a private TMUX_TMPDIR)
    // and a pane of the given size that runs the door in a local run.
    explicit TmuxDoor(PaneSize size);
    ~TmuxDoor();
    TmuxDoor(const TmuxDoor&) = delete;
    TmuxDoor& operator=(const TmuxDoor&) = delete;

    testing::AssertionResult start();
    // The pane runs a shell command line instead of the door, in the node
    // directory; the shell stays afterwards, as with the door.
    testing::AssertionResult start_command(const std::string& command);
    void resize(PaneSize size);
    void type(const std::string& text);  // literal keys
    void press(const std::string& key);  // a key by tmux's name: Up, M-c, C-]
    // The pane as it stands, colours included, rendered cell by cell.
    std::unique_ptr<TerminalScreen> capture();
    CursorPos cursor();
    // The door's (or command's) pid while it runs (the child of the pane's shell).
    std::optional<pid_t> door_pid();
    // The door's exit code once it has ended.
    std::optional<int> exit_code() const;
    testing::AssertionResult wait_pane(const std::string& what, const PaneCheck& check,
                                       std::chrono::milliseconds timeout = std::chrono::milliseconds{5000});
    testing::AssertionResult wait_exit(std::chrono::milliseconds timeout = std::chrono::milliseconds{5000});
    const NodeDir& node() const { return node_; }

private:
    // Runs tmux with args on our server; its standard output.
    std::string tmux(std::vector<std::string> args) const;

    NodeDir node_;
    PaneSize size_;
    std::string server_;
    std::string tmpdir_;
    bool started_ = false;
};

// The text in single quotes, one word of a shell command; it holds no quote.
std::string quoted(const std::string& text);

}  // namespace e2e
