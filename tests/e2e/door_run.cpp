/*
 * Runs the door as a child process between two emulated terminals and lets a test type, wait and
 * compare screens. start opens the terminals and the caller's line, launches the door and then
 * starts the pump thread, which reads both sides, feeds the screens, carries out hang-ups and
 * collects the exit status. The test's thread and the pump share the screens and status under
 * mutex_, and changed_ wakes waiting tests after reads, a hang-up or the end. A byte in the wake
 * pipe interrupts the pump's poll. With a stepped clock, a control socket moves the door on one
 * second at a time.
 */
#include "tests/e2e/door_run.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "tests/e2e/process.hpp"

namespace e2e {
namespace {

constexpr const char* kTelnetClient = "/usr/bin/telnet";
constexpr int kPumpPollMs = 20;
constexpr int kDrainQuietMs = 60;
// A step's answer can wait behind every other process of a loaded machine.
constexpr int kStepAnswerMs = 20000;
// What the door wrote before it answered a step has all been read once
// both screens have been quiet this long after the answer.
constexpr Duration kSettledQuiet{50};
// The stepped clock's first second, fixed so that every run plays the same
// hunts; BRAKMOR_E2E_CLOCK_START=fresh takes the real time instead, and a
// number replays the hunts of that second.
constexpr long long kFixedClockStart = 1'800'000'000;

// Writes until everything is out, the other side fails or 50 waits of up to 100 ms are used up,
// about five seconds in all; what is left then is dropped. A negative fd writes nothing, so
// callers need not check whether the line is open.
void write_all(int fd, std::string_view bytes) {
    for (int tries = 0; fd >= 0 && !bytes.empty() && tries < 50;) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // A full buffer on a nonblocking descriptor ends in EAGAIN; waiting for POLLOUT avoids
            // spinning. Progress does not reset tries, so the limit holds for the whole call.
            pollfd out{fd, POLLOUT, 0};
            poll(&out, 1, 100);
            ++tries;
        } else {
            return;  // the other side is gone
        }
    }
}

void set_nonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A listening socket on loopback; its port goes to *port.
UniqueFd listen_loopback(int* port) {
    UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname then reads
    // back.
    socklen_t len = sizeof addr;
    if (!fd || bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd.get(), 1) != 0 ||
        getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return UniqueFd();
    *port = ntohs(addr.sin_port);
    return fd;
}

// Gives an empty descriptor when nobody connects within timeout_ms, so a peer that never comes
// cannot hang the test.
UniqueFd accept_within(int listener, int timeout_ms) {
    pollfd in{listener, POLLIN, 0};
    if (poll(&in, 1, timeout_ms) != 1)
        return UniqueFd();
    return UniqueFd(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

void set_small_buffers(int fd) {
    const int smallest = 1;  // the kernel raises it to its minimum
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
}

// A loopback TCP connection, its buffers set before the handshake, which
// fixes the window: the caller has the accepted end, the door the other.
bool small_tcp_pair(UniqueFd* caller, UniqueFd* door) {
    int port = 0;
    UniqueFd listener = listen_loopback(&port);
    UniqueFd connecting(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener || !connecting)
        return false;
    // The accepted socket inherits the listener's buffer sizes, so setting them here covers the
    // caller's end as well.
    set_small_buffers(listener.get());
    set_small_buffers(connecting.get());
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // The kernel completes the connection into the listen queue, so connect returns before accept
    // is called and one thread can play both ends.
    if (connect(connecting.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return false;
    *caller = accept_within(listener.get(), 5000);
    *door = std::move(connecting);
    return bool(*caller);
}

// The caller's line as a pair of connected sockets.
bool caller_socket_pair(SocketBuffers buffers, UniqueFd* caller, UniqueFd* door) {
    if (buffers == SocketBuffers::small_tcp)
        return small_tcp_pair(caller, door);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    *caller = UniqueFd(ends[0]);
    *door = UniqueFd(ends[1]);
    if (buffers == SocketBuffers::small_unix)
        for (int fd : ends)
            set_small_buffers(fd);
    return true;
}

bool is_telnet(CallerLine line) {
    return line == CallerLine::telnet_socket || line == CallerLine::telnet_tcp ||
           line == CallerLine::telnet_client;
}

// Cells agree when a person could not tell them apart: the same glyph in
// the same colours; a blank, or a glyph in its background colour, shows only
// the background.
bool cells_agree(const SeenCell& a, const SeenCell& b) {
    // Bits 0x70 are the background. Two blanks of attr 0x17 and 0x1E agree because both give 0x10,
    // while 0x17 and 0x27 differ.
    if (!a.visible() && !b.visible())
        return (a.attr() & 0x70) == (b.attr() & 0x70);
    // A glyph of -1 has no code page byte, so two such cells are told apart by their Unicode
    // characters instead.
    return a.glyph == b.glyph && (a.glyph != -1 || a.ch == b.ch) && a.attr() == b.attr();
}

std::string describe_cell(const SeenCell& cell) {
    char text[48];
    std::snprintf(text, sizeof text, "U+%04X attr 0x%02X", static_cast<unsigned>(cell.ch), cell.attr());
    return text;
}

long long stepped_clock_start() {
    const char* given = std::getenv("BRAKMOR_E2E_CLOCK_START");
    if (!given)
        return kFixedClockStart;
    // Text other than "fresh" goes through atoll, so a value that does not begin with a number
    // starts the clock at second 0.
    const long long start = std::string_view(given) == "fresh" ? std::time(nullptr) : std::atoll(given);
    std::printf("stepped clock from second %lld (replay: BRAKMOR_E2E_CLOCK_START=%lld)\n", start, start);
    return start;
}

}  // namespace

std::vector<std::string> standard_drop_file() {
    return {"Brakmor Test BBS", "SAM", "SYSOP", "COM1", "57600 BAUD,N,8,1", "0",
            "JOHN", "SMITH", "NEW YORK, NY", "1", "100", "45"};
}

std::vector<std::string> standard_config() {
    return {"Brakmor settings", "price of a shot, then the guns 4 to 8", "", "3", "10", "8", "6", "4", "2"};
}

DoorRun::DoorRun(DoorSetup setup) : setup_(std::move(setup)) {
    // Writing to a line whose other end has closed would otherwise kill the whole test process;
    // ignored, the signal leaves write failing with EPIPE, and write_all returns.
    signal(SIGPIPE, SIG_IGN);
    // Both callbacks carry what the emulators send back to the door. They capture this and look up
    // the line at call time, because the terminals and sockets are opened only in start.
    caller_ = std::make_unique<TerminalScreen>(kRows, kCols, [this](std::string_view b) { send_to_caller(b); });
    sysop_ = std::make_unique<TerminalScreen>(kRows, kCols, [this](std::string_view b) {
        if (sysop_pty_)
            write_all(sysop_pty_->master.get(), b);
    });
    decoder_ = std::make_unique<CallerDecoder>(setup_.utf8_caller, setup_.caller_homes_on_clear);
    // Fed straight to the screen, past the decoder, so this text must already be what the emulator
    // understands.
    caller_->feed(setup_.caller_screen_at_start);
}

// The pump is joined before any child is killed, so it cannot reap a process at the same moment,
// and exit_status_ can be read here without the lock. When start failed before making the thread,
// only the children are left to end.
DoorRun::~DoorRun() {
    if (pump_thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        write_all(wake_write_.get(), "x");
        pump_thread_.join();
    }
    // A process that has been reaped must not be signalled, since its number may belong to another
    // one by now. exit_status_ marks that for the door, and the pump sets client_pid_ to -1 for
    // the client.
    for (pid_t pid : {exit_status_ ? -1 : door_pid_, client_pid_}) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
}

void DoorRun::write_node_files() {
    if (setup_.drop_file)
        node_.write_dos_file(setup_.drop_file_name, *setup_.drop_file);
    if (setup_.config)
        node_.write_dos_file("Brakmor.Cfg", *setup_.config);
}

std::vector<std::string> DoorRun::environment() const {
    return {"TERM=xterm", "PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + node_.root().string(), "LANG=C.UTF-8"};
}

// The order matters: files and lines must exist before the door is launched, the environment must
// be complete by then, and the pump starts last, once the descriptors it polls are in place. Until
// that point one thread owns all members, so nothing here takes the lock.
testing::AssertionResult DoorRun::start() {
    write_node_files();
    sysop_pty_ = pty_open(kRows, kCols);
    if (!sysop_pty_ || !open_caller_line())
        return testing::AssertionFailure() << "cannot set up the sysop's terminal and the caller's line";
    // Saved before the door can change the terminal's modes, to give a state to compare with
    // afterwards.
    tcgetattr(sysop_pty_->slave.get(), &termios_at_start_);
    if (setup_.line == CallerLine::telnet_client) {
        if (auto connected = connect_telnet_client(); !connected)
            return connected;
    }
    // The prefix goes in front of the whole name, as in "utf8+telnet+fd:3". A value given in
    // setup_.com1 replaces the complete string, prefix included.
    if (setup_.utf8_caller)
        com1_ = "utf8+" + com1_;
    // The real telnet client handles the protocol itself and its terminal shows plain data, so
    // that line gets no TelnetPeer.
    if (is_telnet(setup_.line) && setup_.line != CallerLine::telnet_client)
        telnet_ = std::make_unique<TelnetPeer>([this](std::string_view b) { write_all(caller_fd_.get(), b); },
                                               [this](std::string_view d) { caller_->feed(decoder_->decode(d)); });
    std::vector<std::string> env = environment();
    if (setup_.set_com1)
        env.push_back("BRAKMOR_COM1=" + setup_.com1.value_or(com1_));
    env.insert(env.end(), setup_.extra_env.begin(), setup_.extra_env.end());
    // Must come before the launch is put together, because open_control adds to env and may
    // exchange setup_.program.
    if (setup_.stepped_clock && !open_control(&env))
        return testing::AssertionFailure() << "cannot make the stepped clock's control socket";
    // On the stdio line the caller's terminal is the door's own terminal; on the other lines the
    // door runs on the sysop's.
    const std::string& terminal =
        setup_.line == CallerLine::stdio ? caller_pty_->slave_path : sysop_pty_->slave_path;
    Launch door{setup_.program, setup_.args.value_or(std::vector<std::string>{node_.node().string()}),
                env, node_.node().string(), terminal,
                (node_.root() / "stderr.txt").string(), door_end_.get(), door_control_.get()};
    door_pid_ = launch(door);
    // With this copy closed, a door that dies closes the last one, so a pending step sees the end
    // of the socket at once instead of waiting out kStepAnswerMs.
    door_control_.reset();
    // The duplicate shares the open socket with the door, which lets caller_output_full and
    // door_end_flags look at the door's side. It also holds the line open after the door has
    // ended.
    if (setup_.keep_door_end && door_end_)
        door_end_copy_ = UniqueFd(fcntl(door_end_.get(), F_DUPFD_CLOEXEC, 0));
    door_end_.reset();
    if (door_pid_ < 0)
        return testing::AssertionFailure() << "cannot fork";
    // The pipe has to be nonblocking: the pump empties it with a loop that stops only when read
    // fails for want of data.
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return testing::AssertionFailure() << "cannot make the pump's pipe";
    wake_read_ = UniqueFd(wake[0]);
    wake_write_ = UniqueFd(wake[1]);
    pump_thread_ = std::thread([this] { pump(); });
    return testing::AssertionSuccess();
}

// The control socket of a stepped run, and the stepped door in place of
// the door.
bool DoorRun::open_control(std::vector<std::string>* env) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    control_ = UniqueFd(ends[0]);
    door_control_ = UniqueFd(ends[1]);
    clock_start_ = stepped_clock_start();
    env->push_back("BRAKMOR_STEP_FD=" + std::to_string(kControlFd));
    env->push_back("BRAKMOR_STEP_START=" + std::to_string(clock_start_));
    if (setup_.stepped_stalls)
        env->push_back("BRAKMOR_STEP_STALLS=1");
    // Only the standard door is exchanged; a test that names another program keeps it and merely
    // gets the extra variables.
    if (setup_.program == BRAKMOR_PATH)
        setup_.program = BRAKMOR_STEPPED_PATH;
    return true;
}

// Sets up the caller's end and the value of BRAKMOR_COM1 that names it.
bool DoorRun::open_caller_line() {
    // Each case leaves the caller's end in caller_fd_, except that the TCP line has only a
    // listener until the door connects and the telnet client's line is filled in by
    // connect_telnet_client.
    switch (setup_.line) {
    case CallerLine::pty:
    case CallerLine::stdio:
        caller_pty_ = pty_open(kRows, kCols);
        if (!caller_pty_)
            return false;
        // Only the master moves out. The slave stays open in caller_pty_, so reads from the master
        // do not fail with EIO while no other process has the terminal open.
        caller_fd_ = std::move(caller_pty_->master);
        com1_ = setup_.line == CallerLine::stdio ? "stdio" : caller_pty_->slave_path;
        tcgetattr(caller_pty_->slave.get(), &caller_termios_at_start_);
        return true;
    case CallerLine::socket:
    case CallerLine::telnet_socket: {
        if (!caller_socket_pair(setup_.socket_buffers, &caller_fd_, &door_end_))
            return false;
        // Writes to this end happen with mutex_ held; a blocking write to a door that does not
        // read would stop the pump and every waiting test. Nonblocking, they fall under
        // write_all's limit.
        set_nonblocking(caller_fd_.get());
        com1_ = setup_.line == CallerLine::socket ? "fd:3" : "telnet+fd:3";
        return true;
    }
    case CallerLine::telnet_tcp: {
        int port = 0;
        // The door makes this connection itself after launch. Until the pump accepts it,
        // caller_fd_ is empty and poll skips it.
        listener_ = listen_loopback(&port);
        com1_ = "telnet+tcp:127.0.0.1:" + std::to_string(port);
        return bool(listener_);
    }
    case CallerLine::telnet_client:
        com1_ = "telnet+fd:3";
        return true;
    }
    return false;
}

// Starts the real telnet client on a terminal of its own and takes its
// connection; the door gets the accepted socket.
testing::AssertionResult DoorRun::connect_telnet_client() {
    int port = 0;
    UniqueFd listener = listen_loopback(&port);
    caller_pty_ = pty_open(kRows, kCols);
    if (!listener || !caller_pty_)
        return testing::AssertionFailure() << "cannot listen on loopback or open the client's pty";
    Launch client{kTelnetClient, {"127.0.0.1", std::to_string(port)}, environment(), node_.root().string(),
                  caller_pty_->slave_path, (node_.root() / "telnet-stderr.txt").string(), -1};
    client_pid_ = launch(client);
    // The client must connect before the door is launched, because the accepted socket is what the
    // door inherits. The local listener closes on return, which leaves the established connection
    // alone.
    door_end_ = accept_within(listener.get(), 5000);
    if (!door_end_)
        return testing::AssertionFailure() << "the telnet client did not connect";
    // From here on the caller's bytes are what the client prints on its terminal, and typing goes
    // to the client, which passes it over the socket.
    caller_fd_ = std::move(caller_pty_->master);
    return testing::AssertionSuccess();
}

void DoorRun::pump() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
        }
        // Runs without the lock, so tests can look at the screens while poll waits; the functions
        // below it lock only to change shared state.
        pump_once(kPumpPollMs);
    }
}

void DoorRun::pump_once(int timeout_ms) {
    // poll ignores negative descriptors and leaves their revents at zero. Switching reading off,
    // or having no line or listener, therefore needs no special case below.
    pollfd fds[4] = {{wake_read_.get(), POLLIN, 0},
                     {sysop_reading_ ? sysop_pty_->master.get() : -1, POLLIN, 0},
                     {caller_reading_ ? caller_fd_.get() : -1, POLLIN, 0},
                     {listener_.get(), POLLIN, 0}};
    // The end of a child does not wake poll, so the timeout also sets how soon an exit is noticed
    // on a silent line.
    poll(fds, 4, timeout_ms);
    if (fds[0].revents) {
        char drain[64];
        while (::read(wake_read_.get(), drain, sizeof drain) > 0) {
        }
        // Every wake byte leads here, whatever it was written for; do_hang_up returns at once
        // unless a hang-up was requested.
        do_hang_up();
    }
    if (fds[1].revents)
        read_into(fds[1].fd, false);
    // A line at its end would report an event in every round, so it is closed here to keep the
    // pump from spinning.
    if (fds[2].revents && read_into(fds[2].fd, true) < 0) {
        std::lock_guard lock(mutex_);
        caller_fd_.reset();
    }
    if (fds[3].revents)
        accept_caller();
    if (client_pid_ > 0 && reap(client_pid_))
        client_pid_ = -1;
    if (door_pid_ > 0 && !exit_status_) {
        if (auto status = reap(door_pid_))
            finish(*status);
    }
}

// Reads what waits on fd into its screen: the byte count, -1 at the end.
int DoorRun::read_into(int fd, bool from_caller, std::size_t most) {
    char buffer[kReadChunk];
    const ssize_t n = ::read(fd, buffer, std::min(most, sizeof buffer));
    // End of file and real errors, such as EIO from a terminal whose other side is gone, count as
    // the end. EAGAIN and EINTR only mean nothing was read this time.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
        return -1;
    if (n < 0)
        return 0;
    std::lock_guard lock(mutex_);
    // settle measures its quiet time from here, so reads from either side must pass through this
    // function.
    last_read_ = std::chrono::steady_clock::now();
    if (from_caller)
        take_caller_bytes(std::string_view(buffer, static_cast<std::size_t>(n)));
    else
        sysop_->feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    changed_.notify_all();
    return static_cast<int>(n);
}

void DoorRun::take_caller_bytes(std::string_view bytes) {
    // The raw bytes are kept before telnet commands are removed or the code page is converted, so
    // caller_bytes shows exactly what was read.
    caller_bytes_.append(bytes);
    if (telnet_)
        telnet_->receive(bytes);
    else
        caller_->feed(decoder_->decode(bytes));
}

// Called with the lock held.
void DoorRun::send_to_caller(std::string_view bytes) {
    // The telnet path ends in the same write_all: libtelnet escapes the data and hands it back
    // through the peer's to_line sink.
    if (telnet_)
        telnet_->send(bytes);
    else
        write_all(caller_fd_.get(), bytes);
}

void DoorRun::accept_caller() {
    UniqueFd accepted(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    std::lock_guard lock(mutex_);
    // The first connection is the only one: closing the listener refuses later ones. If accept
    // fails, the listener stays for the next round.
    if (accepted) {
        caller_fd_ = std::move(accepted);
        listener_.reset();
    }
}

// Runs on the pump's thread, so the line is closed between two polls and never while poll is
// waiting on it.
void DoorRun::do_hang_up() {
    std::lock_guard lock(mutex_);
    if (!hang_up_requested_ || hung_up_)
        return;
    caller_fd_.reset();
    listener_.reset();
    // The slave kept open since start has to go too, or this process would still hold the caller's
    // terminal.
    if (caller_pty_)
        caller_pty_->slave.reset();
    hung_up_ = true;
    changed_.notify_all();
}

// The program has ended: take what it wrote last, then say so.
void DoorRun::finish(int status) {
    // Reads until both sides have been quiet for kDrainQuietMs. The limit of 20 rounds ends this
    // even if some other process keeps writing.
    for (int rounds = 0; rounds < 20; ++rounds) {
        pollfd fds[2] = {{sysop_reading_ ? sysop_pty_->master.get() : -1, POLLIN, 0},
                         {caller_reading_ ? caller_fd_.get() : -1, POLLIN, 0}};
        if (poll(fds, 2, kDrainQuietMs) <= 0)
            break;
        if (fds[0].revents)
            read_into(fds[0].fd, false);
        if (fds[1].revents && read_into(fds[1].fd, true) < 0) {
            std::lock_guard lock(mutex_);
            caller_fd_.reset();
        }
    }
    std::lock_guard lock(mutex_);
    // Set only after the last output is on the screens, so a test that sees the exit status also
    // sees everything read before it.
    exit_status_ = status;
    changed_.notify_all();
}

void DoorRun::caller_type(std::string_view bytes) {
    // The pump can send terminal replies over the same line, so the lock keeps typed bytes and
    // replies from mixing.
    std::lock_guard lock(mutex_);
    send_to_caller(bytes);
}

void DoorRun::sysop_press(SysopKey key) {
    std::lock_guard lock(mutex_);
    sysop_->press(key);
}

void DoorRun::sysop_type(std::string_view text) {
    std::lock_guard lock(mutex_);
    sysop_->type(text);
}

// check runs with mutex_ held and gets both screens as arguments, so it should use those rather
// than the locking getters of this class.
testing::AssertionResult DoorRun::wait_until(std::string_view what, const Check& check, Duration timeout) {
    std::unique_lock lock(mutex_);
    const bool seen = changed_.wait_for(lock, timeout, [&] { return check(*caller_, *sysop_) || exit_status_; });
    // The wait also stops when the program ends, so check decides once more: text that the door
    // wrote just before exiting still counts as seen.
    if (seen && check(*caller_, *sysop_))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << (exit_status_ ? "the program ended" : "timed out") << " waiting for "
                                       << what << "\n" << report_locked();
}

testing::AssertionResult DoorRun::wait_caller_text(std::string_view text, Duration timeout) {
    return wait_until("the caller to see \"" + std::string(text) + "\"",
                      [&](const TerminalScreen& caller, const TerminalScreen&) { return caller.shows(text); }, timeout);
}

testing::AssertionResult DoorRun::wait_sysop_text(std::string_view text, Duration timeout) {
    return wait_until("the sysop to see \"" + std::string(text) + "\"",
                      [&](const TerminalScreen&, const TerminalScreen& sysop) { return sysop.shows(text); }, timeout);
}

void DoorRun::pause(Duration how_long) {
    std::this_thread::sleep_for(how_long);
}

// Sends one byte and waits for one byte back. The lock is not held meanwhile, because the pump
// must go on reading: a door blocked on full output could never answer.
testing::AssertionResult DoorRun::step_to_next_second() {
    if (!control_)
        return testing::AssertionFailure() << "the door's clock is not stepped";
    const char step = 's';
    char answer = 0;
    pollfd answered{control_.get(), POLLIN, 0};
    if (::send(control_.get(), &step, 1, MSG_NOSIGNAL) != 1 || poll(&answered, 1, kStepAnswerMs) != 1 ||
        ::recv(control_.get(), &answer, 1, 0) != 1)
        return testing::AssertionFailure() << "the door did not answer a step of its clock\n" << report();
    settle();
    return testing::AssertionSuccess();
}

// Stops at the first step that fails; zero seconds succeed without a step.
testing::AssertionResult DoorRun::step_seconds(int seconds) {
    for (int i = 0; i < seconds; ++i)
        if (auto stepped = step_to_next_second(); !stepped)
            return stepped;
    return testing::AssertionSuccess();
}

testing::AssertionResult DoorRun::step_until(std::string_view what, const Check& check, int max_steps) {
    for (int steps = 0;; ++steps) {
        // Checked before each step and again after the last: with max_steps 3 there are up to four
        // checks and three steps, and with 0 the present screens alone decide.
        if (with_screens(check))
            return testing::AssertionSuccess();
        if (steps == max_steps)
            return testing::AssertionFailure() << "no " << what << " after " << max_steps << " steps of the clock\n"
                                               << report();
        if (auto stepped = step_to_next_second(); !stepped)
            return stepped;
    }
}

// The kernel hands a pseudo-terminal's output to its reader a moment after
// the write, so the door's answer can come before its frame has been read:
// the screens are taken as whole once quiet for a while after the answer.
void DoorRun::settle() {
    std::unique_lock lock(mutex_);
    const auto answered = std::chrono::steady_clock::now();
    // The deadline moves with each read: with the answer at 0 ms it is 50, and a read at 30 ms
    // makes it 80. Reads older than the answer do not count. wait_until releases the lock, which
    // lets the pump feed the screens.
    for (auto quiet = answered + kSettledQuiet; std::chrono::steady_clock::now() < quiet;
         quiet = std::max(answered, last_read_) + kSettledQuiet)
        changed_.wait_until(lock, quiet);
}

// This and the getters below return copies made under the lock, so a result stays valid while the
// pump goes on. Two calls in a row may show different moments.
SeenCell DoorRun::caller_cell(int row, int col) const {
    std::lock_guard lock(mutex_);
    return caller_->cell(row, col);
}

SeenCell DoorRun::sysop_cell(int row, int col) const {
    std::lock_guard lock(mutex_);
    return sysop_->cell(row, col);
}

std::string DoorRun::caller_row(int row) const {
    std::lock_guard lock(mutex_);
    return caller_->row_text(row);
}

std::string DoorRun::sysop_row(int row) const {
    std::lock_guard lock(mutex_);
    return sysop_->row_text(row);
}

std::string DoorRun::sysop_text() const {
    std::lock_guard lock(mutex_);
    return sysop_->text();
}

// Takes no lock; main_window_matches calls it with mutex_ held, so that both screens are compared
// at one moment.
std::string DoorRun::main_window_differences(int* count) const {
    *count = 0;
    std::string listed;
    for (int row = 0; row < kMainWindowRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            const SeenCell caller = caller_->cell(row, col);
            const SeenCell local = sysop_->cell(row, col);
            if (cells_agree(caller, local))
                continue;
            // All differences are counted but only the first 12 are listed, with rows and columns
            // numbered from 1.
            if (++*count <= 12)
                listed += "caller row " + std::to_string(row + 1) + " col " + std::to_string(col + 1) + ": caller " +
                          describe_cell(caller) + ", local " + describe_cell(local) + "\n";
        }
    }
    return listed;
}

testing::AssertionResult DoorRun::main_window_matches(Duration timeout) {
    std::unique_lock lock(mutex_);
    int count = 0;
    // The caller and the sysop are drawn at different times, so a difference may be passing.
    // Unlike wait_until, this does not stop early when the program ends.
    changed_.wait_for(lock, timeout, [&] {
        main_window_differences(&count);
        return count == 0;
    });
    const std::string listed = main_window_differences(&count);
    if (count == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << count << " cells differ\n" << listed << report_locked();
}

void DoorRun::hang_up() {
    std::unique_lock lock(mutex_);
    // The request is set before the wake byte, and the pump cannot read it until the wait below
    // releases the lock.
    hang_up_requested_ = true;
    write_all(wake_write_.get(), "h");
    changed_.wait_for(lock, kWait, [&] { return hung_up_; });
}

// Compared as described, so that a core dump's flag makes no difference.
testing::AssertionResult DoorRun::ends_as(int wait_status, Duration timeout) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return exit_status_.has_value(); }))
        return testing::AssertionFailure() << "the program did not end\n" << report_locked();
    const std::string expected = describe_status(wait_status);
    if (describe_status(*exit_status_) == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected " << expected << "\n" << report_locked();
}

testing::AssertionResult DoorRun::exits_with(int code, Duration timeout) {
    // Builds the raw status that waitpid gives for a normal exit: code 3 becomes 0x300.
    return ends_as(W_EXITCODE(code, 0), timeout);
}

testing::AssertionResult DoorRun::killed_by(int signal, Duration timeout) {
    // The signal number alone is already the raw wait status of a killed process.
    return ends_as(signal, timeout);
}

void DoorRun::set_sysop_reading(bool reading) {
    sysop_reading_ = reading;
    // The byte ends the current poll, so the pump builds its descriptor list anew with the changed
    // setting instead of waiting for its timeout.
    write_all(wake_write_.get(), "r");
}

void DoorRun::set_caller_reading(bool reading) {
    caller_reading_ = reading;
    write_all(wake_write_.get(), "r");
}

int DoorRun::caller_read(std::size_t most) {
    // Reads on the calling thread, and only while the pump leaves this line alone, so the two do
    // not compete for bytes. The end of the line also gives 0.
    return caller_reading_ ? 0 : std::max(read_into(caller_fd_.get(), true, most), 0);
}

bool DoorRun::caller_output_full() const {
    pollfd out{door_end_copy_.get(), POLLOUT, 0};
    // poll gives 0 when the door's end cannot take more now. It would give 0 for a negative
    // descriptor too, so without the copy the first test answers false.
    return door_end_copy_ && poll(&out, 1, 0) == 0;
}

void DoorRun::sysop_resize(int rows, int cols) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    // The kernel tells the terminal's foreground processes with SIGWINCH. The emulated screen
    // keeps its kRows by kCols.
    if (sysop_pty_)
        ioctl(sysop_pty_->master.get(), TIOCSWINSZ, &size);
}

bool DoorRun::sysop_output_full() const {
    pollfd out{sysop_pty_ ? sysop_pty_->slave.get() : -1, POLLOUT, 0};
    return sysop_pty_ && poll(&out, 1, 0) == 0;
}

int DoorRun::door_end_flags() const {
    // Status flags belong to the shared open socket, so this shows what the door has set, such as
    // O_NONBLOCK.
    return door_end_copy_ ? fcntl(door_end_copy_.get(), F_GETFL) : -1;
}

std::optional<int> DoorRun::exit_code() const {
    std::lock_guard lock(mutex_);
    if (!exit_status_)
        return std::nullopt;
    // A death by signal is given the way shells do it: signal 9 becomes 137.
    return WIFEXITED(*exit_status_) ? WEXITSTATUS(*exit_status_) : 128 + WTERMSIG(*exit_status_);
}

std::string DoorRun::door_stderr() const {
    // Takes no lock, since report_locked calls it with mutex_ already held; an unreadable file
    // counts as empty.
    return read_file(node_.root() / "stderr.txt").value_or("");
}

termios DoorRun::sysop_termios() const {
    termios now{};
    // Asked through the slave kept open here, so the modes can still be read after the door has
    // ended; start must have opened the terminal.
    tcgetattr(sysop_pty_->slave.get(), &now);
    return now;
}

termios DoorRun::caller_termios() const {
    termios now{};
    if (caller_pty_ && caller_pty_->slave)
        tcgetattr(caller_pty_->slave.get(), &now);
    return now;
}

std::vector<int> DoorRun::telnet_door_options() const {
    std::lock_guard lock(mutex_);
    // Empty on lines without a TelnetPeer, which includes the real telnet client's.
    return telnet_ ? telnet_->door_options() : std::vector<int>{};
}

std::string DoorRun::caller_bytes() const {
    std::lock_guard lock(mutex_);
    return caller_bytes_;
}

std::string DoorRun::report() const {
    std::lock_guard lock(mutex_);
    return report_locked();
}

// For callers that already hold mutex_, such as the waits, whose failure message thus shows the
// same screens the check saw. report takes the lock first.
std::string DoorRun::report_locked() const {
    std::string out = "program: " + (exit_status_ ? describe_status(*exit_status_) : std::string("still running")) +
                      "\nBRAKMOR_COM1=" + (setup_.set_com1 ? setup_.com1.value_or(com1_) : "(unset)") + "\n";
    if (setup_.stepped_clock)
        out += "stepped clock from second " + std::to_string(clock_start_) + "\n";
    out += numbered_text(*caller_, "caller's screen");
    out += numbered_text(*sysop_, "sysop's screen");
    if (const std::string err = door_stderr(); !err.empty())
        out += "--- standard error ---\n" + err;
    return out;
}

}  // namespace e2e
