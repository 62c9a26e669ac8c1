#pragma once
// One run of a deployment recipe of docs/recipes.md as a board would start it:
// the recipe's script or command with the recipe's environment, the door's
// own terminal a pseudo-terminal, and the caller at the other end of the
// line the recipe names, seen through libvterm.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/caller_stream.hpp"
#include "tests/e2e/node_dir.hpp"
#include "tests/e2e/process.hpp"
#include "tests/e2e/pty.hpp"
#include "tests/e2e/terminal_screen.hpp"

namespace recipes {

using Duration = std::chrono::milliseconds;
constexpr Duration kWait{10000};
inline const std::filesystem::path kRecipes = std::filesystem::path(SOURCE_DIR) / "share/recipes";
inline const std::filesystem::path kSamples = std::filesystem::path(SOURCE_DIR) / "share/sample";
inline const std::filesystem::path kRecipeDoc = std::filesystem::path(SOURCE_DIR) / "docs/recipes.md";
inline const std::string kProgram = BRAKMOR_PATH;

// The drop file of a board's node: John Smith on COM1 at 57600, 45 minutes.
std::vector<std::string> node_drop_file();

// The fixed parts of a run: the node directory, and beside it the door's own
// directory (BRAKMOR_HOME) with the sample Brakmor.Cfg, and a TMPDIR.
class RecipeRun {
public:
    RecipeRun();
    ~RecipeRun();
    RecipeRun(const RecipeRun&) = delete;
    RecipeRun& operator=(const RecipeRun&) = delete;

    const std::filesystem::path& node() const { return dirs_.node(); }
    std::filesystem::path home() const { return dirs_.root() / "home"; }
    std::filesystem::path tmp() const { return dirs_.root() / "tmp"; }
    const e2e::NodeDir& dirs() const { return dirs_; }
    // PATH with the built program's directory first, as an installed one is.
    std::string path_variable() const;

    // The caller's line: the caller's end of it, speaking telnet or not;
    // owned by the run, or borrowed (a pty's master).
    void caller_owns(e2e::UniqueFd fd, bool telnet);
    void caller_on(int fd, bool telnet);
    // Runs the program on the door terminal (a pty of its own when none is
    // given), with env as its whole environment, from cwd.
    testing::AssertionResult start(const std::string& program, const std::vector<std::string>& args,
                                   const std::vector<std::string>& env, const std::string& cwd,
                                   const e2e::Pty* door_terminal = nullptr, int inherited = -1);

    void caller_type(std::string_view bytes);
    void sysop_type(std::string_view text);
    testing::AssertionResult wait_caller_text(std::string_view text, Duration timeout = kWait);
    testing::AssertionResult wait_sysop_text(std::string_view text, Duration timeout = kWait);
    // Waits for the caller's line to close (the far end is gone).
    testing::AssertionResult wait_line_closed(Duration timeout = kWait);
    testing::AssertionResult exits_with(int code, Duration timeout = kWait);
    void hang_up_line();  // the caller's end of the line closes
    pid_t pid() const { return pid_; }
    // Every byte of data the caller's end has received, as sent.
    const std::string& caller_bytes() const { return caller_bytes_; }
    // Every byte the door's own terminal has received, when it is not the line.
    const std::string& sysop_bytes() const { return sysop_bytes_; }
    std::string report() const;

    // Feeds both screens for up to timeout_ms.
    void pump(int timeout_ms);

private:
    bool read_caller();
    void read_door_terminal();
    void take_exit();
    testing::AssertionResult wait_text(const e2e::TerminalScreen& screen, std::string_view who,
                                       std::string_view text, Duration timeout);

    e2e::NodeDir dirs_;
    std::optional<e2e::Pty> own_terminal_;
    const e2e::Pty* door_terminal_ = nullptr;
    e2e::UniqueFd owned_caller_fd_;
    int caller_fd_ = -1;
    bool line_open_ = false;
    std::unique_ptr<e2e::TelnetPeer> telnet_;
    std::unique_ptr<e2e::CallerDecoder> decoder_;
    std::unique_ptr<e2e::TerminalScreen> caller_;
    std::string caller_bytes_;
    std::string sysop_bytes_;
    e2e::TerminalScreen sysop_;  // the door's own terminal, when it is not the line
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A TCP listener on 127.0.0.1 at a port of the kernel's choosing.
struct Listener {
    e2e::UniqueFd fd;
    int port = 0;
};
Listener listen_local();
// The next connection within timeout; an invalid descriptor when none came.
e2e::UniqueFd accept_within(int listener, Duration timeout);
// A connection to 127.0.0.1:port, retried until it is taken or timeout.
e2e::UniqueFd connect_local(int port, Duration timeout);

std::string read_text(const std::filesystem::path& path);

}  // namespace recipes
