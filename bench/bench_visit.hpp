#pragma once
// One program started as the end-to-end harness starts the door: its own
// session, the sysop's terminal (or none, headless) and the caller's line on
// pseudo-terminals. Where the harness renders screens, this keeps the
// caller's raw bytes and the moment each read brought them, so that times
// can be measured without a renderer in the way.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/node_dir.hpp"
#include "tests/e2e/pty.hpp"

namespace bench {

using Clock = std::chrono::steady_clock;

// The end of the welcome screen and the menu prompt: the colour that hides
// the key's echo follows the prompt's last character.
constexpr std::string_view kPromptEnd = ":\x1b[0;30;40m";
constexpr std::string_view kSummary = "Press a key when finished viewing this summary";
constexpr std::string_view kMinutesCounter = "\x1b[4;67H";

struct VisitSetup {
    std::string program = BRAKMOR_PATH;
    std::vector<std::string> args;     // empty: the node directory
    std::vector<std::string> wrapper;  // a command that runs the program (strace ...)
    bool console_drawn = true;      // false: standard input and output are /dev/null
    int minutes = 45;               // the drop file's minutes left
    bool line_on_stdio = false;     // standard input and output are the caller's line, set raw
    // LANG=C.UTF-8 as a board gives the door; a reference program runs with
    // no locale at all, so that it loads no locale files and is as plain as
    // it can be.
    bool board_locale = true;
};

// A visit of a caller with many minutes, so that shots never run out.
VisitSetup rich_caller(bool console_drawn);
// Another program in the door's place, with these arguments and no locale.
VisitSetup other_program(std::string program, std::vector<std::string> args, bool console_drawn);

class BenchVisit {
public:
    explicit BenchVisit(VisitSetup setup = {});
    ~BenchVisit();  // kills and reaps the program if it still runs
    BenchVisit(const BenchVisit&) = delete;
    BenchVisit& operator=(const BenchVisit&) = delete;

    // Launches the program; false when no pty can be had or fork fails.
    bool start();
    pid_t pid() const { return pid_; }
    int caller_fd() const { return caller_->master.get(); }
    const std::string& caller_slave() const { return caller_->slave_path; }
    Clock::time_point started_at() const { return started_at_; }

    void send(std::string_view bytes);
    // Reads what the caller's line holds, stamped as come at `now`; the
    // bytes read (0 when none).
    std::size_t read_caller(Clock::time_point now = Clock::now());
    // Waits up to timeout_ms for either side and reads it; false on timeout.
    bool pump(int timeout_ms);
    // Pumps until the caller's bytes from offset `from` on hold `marker`;
    // the moment the marker was complete.
    std::optional<Clock::time_point> wait_for(std::string_view marker, std::size_t from,
                                              std::chrono::milliseconds timeout);
    // Pumps until the caller's bytes grow past `size`; when they did.
    std::optional<Clock::time_point> wait_growth(std::size_t size, std::chrono::milliseconds timeout);

    const std::string& received() const { return received_; }
    // The time of the read that brought byte `offset`.
    Clock::time_point arrival_of(std::size_t offset) const;

    // Pumps until the program ends; its wait status. ended_at() tells when.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    Clock::time_point ended_at() const { return ended_at_; }
    const e2e::NodeDir& node() const { return node_; }
    // What the program (or its wrapper) wrote to standard error.
    std::string error_output() const;

private:
    void write_node_files();
    void drain_sysop();
    std::vector<std::string> command_line() const;

    VisitSetup setup_;
    e2e::NodeDir node_;
    std::optional<e2e::Pty> caller_;
    std::optional<e2e::Pty> sysop_;
    pid_t pid_ = -1;
    int pid_fd_ = -1;  // readable once the program has ended
    Clock::time_point started_at_;
    Clock::time_point ended_at_;
    std::string received_;
    std::vector<std::pair<std::size_t, Clock::time_point>> reads_;  // offset where each read began
};

}  // namespace bench
