#pragma once
// One run of the door between two people: the sysop at a pseudo-terminal that
// is the program's own terminal, and the caller at the other end of the line
// (a pty, a socket, a telnet connection or the real telnet client). A pump
// thread keeps both screens fed from the moment the program starts.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/caller_stream.hpp"
#include "tests/e2e/node_dir.hpp"
#include "tests/e2e/pty.hpp"
#include "tests/e2e/terminal_screen.hpp"

namespace e2e {

using Duration = std::chrono::milliseconds;
constexpr Duration kWait{5000};
constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kMainWindowRows = 23;

enum class CallerLine {
    pty,            // BRAKMOR_COM1=/dev/pts/N, the harness holds the master
    socket,         // fd:3, one end of a socketpair
    telnet_socket,  // telnet+fd:3
    telnet_tcp,     // telnet+tcp:127.0.0.1:PORT, the harness listens
    telnet_client,  // /usr/bin/telnet on a pty of its own; its accepted socket is telnet+fd:3
    stdio,          // the caller's pty is the program's own terminal; no sysop console
};

// A socket line's buffers: as the kernel sets them, or its smallest on both
// ends (set before the door has its end), of a Unix socket pair or of a
// loopback TCP connection, whose kernel frees what the caller reads byte by
// byte where a Unix pair frees whole writes only.
enum class SocketBuffers { standard, small_unix, small_tcp };

// The standard visit: John Smith of New York on COM1 at 57600, 45 minutes.
std::vector<std::string> standard_drop_file();
// Three lines of text, 3 minutes a shot, guns worth 10, 8, 6, 4 and 2.
std::vector<std::string> standard_config();

struct DoorSetup {
    CallerLine line = CallerLine::pty;
    bool utf8_caller = false;  // utf8+ before the line, the caller's terminal speaks UTF-8
    std::optional<std::vector<std::string>> drop_file = standard_drop_file();
    std::optional<std::vector<std::string>> config = standard_config();
    std::optional<std::string> com1;               // replaces what the line gives BRAKMOR_COM1
    bool set_com1 = true;                          // false: no BRAKMOR_COM1 at all
    std::string drop_file_name = "DORINFO1.DEF";
    std::vector<std::string> extra_env;            // NAME=value added to the door's environment
    bool caller_homes_on_clear = true;             // false: the caller's terminal is xterm-style
    std::string caller_screen_at_start;            // fed to the caller's terminal before the door runs
    std::optional<std::vector<std::string>> args;  // nullopt: the node directory
    std::string program = BRAKMOR_PATH;
    // The door's clocks move only when the test steps them (brakmor_stepped).
    bool stepped_clock = false;
    // On a socket line the harness keeps a copy of the door's end, whose
    // file status flags it shares, to look at them after the door has ended.
    bool keep_door_end = false;
    SocketBuffers socket_buffers = SocketBuffers::standard;
    // A stepped door's stalled line waits on the steps too, so that a caller
    // who takes nothing is cut after a stepped minute; otherwise it waits in
    // real time as the door does.
    bool stepped_stalls = false;
};

class DoorRun {
public:
    static constexpr std::size_t kReadChunk = 4096;
    using Check = std::function<bool(const TerminalScreen& caller, const TerminalScreen& sysop)>;

    explicit DoorRun(DoorSetup setup = {});
    ~DoorRun();
    DoorRun(const DoorRun&) = delete;
    DoorRun& operator=(const DoorRun&) = delete;

    testing::AssertionResult start();

    void caller_type(std::string_view bytes);
    void sysop_press(SysopKey key);
    void sysop_type(std::string_view text);

    // Waits until check holds, the program has ended, or the timeout; a
    // failure shows both screens and how the program ended.
    testing::AssertionResult wait_until(std::string_view what, const Check& check, Duration timeout = kWait);
    testing::AssertionResult wait_caller_text(std::string_view text, Duration timeout = kWait);
    testing::AssertionResult wait_sysop_text(std::string_view text, Duration timeout = kWait);
    // Keeps both screens fed for a while, for a test that must let time pass.
    void pause(Duration how_long);

    // A stepped run's clocks move on to the next whole second; this returns
    // once the door has begun its next wait, with what it drew read into
    // both screens.
    testing::AssertionResult step_to_next_second();
    testing::AssertionResult step_seconds(int seconds);
    // Steps until check holds, looking before the first step and after
    // each, at most max_steps times.
    testing::AssertionResult step_until(std::string_view what, const Check& check, int max_steps);
    // The wall clock's first second in a stepped run, which the hunts'
    // seeds follow from.
    long long clock_start() const { return clock_start_; }

    SeenCell caller_cell(int row, int col) const;
    SeenCell sysop_cell(int row, int col) const;
    std::string caller_row(int row) const;
    std::string sysop_row(int row) const;
    std::string sysop_text() const;
    // Runs f on both screens under the pump's lock.
    template <typename F>
    auto with_screens(F f) const {
        std::lock_guard lock(mutex_);
        return f(*caller_, *sysop_);
    }

    // The caller's rows 1 to 23 against the local main window, cell by cell.
    // Output reaches the two terminals at different moments, so this waits
    // for them to agree and reports the cells that still differ.
    testing::AssertionResult main_window_matches(Duration timeout = Duration{2000});

    // The sysop's terminal stops being read (a frozen window) or is read
    // again; what the door wrote meanwhile waits in the terminal.
    void set_sysop_reading(bool reading);
    // Gives the sysop's terminal another size, as a window resized does; the
    // screen the harness renders stays 80x25.
    void sysop_resize(int rows, int cols);
    // True while the sysop's terminal takes no more output: a write to it
    // would block.
    bool sysop_output_full() const;
    // The caller's end stops being read (a frozen client) or is read again;
    // while it is not, caller_read takes at most the bytes asked for.
    void set_caller_reading(bool reading);
    int caller_read(std::size_t most);
    // True while the door's end of a socket line (keep_door_end) takes no
    // more output: a write to it would block.
    bool caller_output_full() const;
    // File status flags of the door's end of a socket line (keep_door_end).
    int door_end_flags() const;

    // Hangs up the caller's line: the caller's end is closed.
    void hang_up();
    testing::AssertionResult exits_with(int code, Duration timeout = kWait);
    // Killed by signal within timeout.
    testing::AssertionResult killed_by(int signal, Duration timeout);
    std::optional<int> exit_code() const;  // 128 + signal when killed

    const NodeDir& node() const { return node_; }
    std::string door_stderr() const;
    termios sysop_termios() const;
    const termios& sysop_termios_at_start() const { return termios_at_start_; }
    termios caller_termios() const;  // the caller's pty (pty and stdio lines)
    const termios& caller_termios_at_start() const { return caller_termios_at_start_; }
    std::vector<int> telnet_door_options() const;
    // Every byte the caller's end has received from the line, as it came.
    std::string caller_bytes() const;
    std::string report() const;

private:
    // Ended with this wait status (as waitpid gives it) within timeout.
    testing::AssertionResult ends_as(int wait_status, Duration timeout);
    std::string report_locked() const;
    std::string main_window_differences(int* count) const;
    void write_node_files();
    std::vector<std::string> environment() const;
    bool open_caller_line();
    bool open_control(std::vector<std::string>* env);
    testing::AssertionResult connect_telnet_client();
    void pump();
    void settle();
    void pump_once(int timeout_ms);
    int read_into(int fd, bool from_caller, std::size_t most = kReadChunk);
    void take_caller_bytes(std::string_view bytes);
    void send_to_caller(std::string_view bytes);
    void do_hang_up();
    void accept_caller();
    void finish(int status);

    DoorSetup setup_;
    NodeDir node_;
    std::optional<Pty> sysop_pty_;
    std::optional<Pty> caller_pty_;  // the caller's line, or the telnet client's terminal
    UniqueFd caller_fd_;             // where the caller's bytes come and go
    UniqueFd door_end_;              // the socket the door inherits
    UniqueFd door_end_copy_;         // kept with keep_door_end
    UniqueFd listener_;
    UniqueFd control_;               // the harness's end of a stepped run's control socket
    UniqueFd door_control_;          // the door's end, until it is started
    long long clock_start_ = 0;
    std::string com1_;
    std::string caller_bytes_;
    std::unique_ptr<TelnetPeer> telnet_;
    std::unique_ptr<CallerDecoder> decoder_;
    termios termios_at_start_{};
    termios caller_termios_at_start_{};

    pid_t door_pid_ = -1;
    pid_t client_pid_ = -1;
    UniqueFd wake_read_;
    UniqueFd wake_write_;
    std::thread pump_thread_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<TerminalScreen> caller_;
    std::unique_ptr<TerminalScreen> sysop_;
    std::optional<int> exit_status_;
    std::chrono::steady_clock::time_point last_read_ = std::chrono::steady_clock::now();
    bool stop_ = false;
    std::atomic<bool> sysop_reading_{true};
    std::atomic<bool> caller_reading_{true};
    bool hang_up_requested_ = false;
    bool hung_up_ = false;
};

}  // namespace e2e
