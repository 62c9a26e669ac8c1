#include "attach/attached_console.hpp"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/frame_render.hpp"
#include "screen/key_decoder.hpp"
#include "terminal/frame_writer.hpp"
#include "terminal/terminfo_caps.hpp"

namespace attach {
namespace {

using Clock = std::chrono::steady_clock;
using screen::Cell;
using screen::Cursor;
using screen::kCols;
using screen::kRows;

// Output asks for a key before every character: the sockets are looked at
// again only after this, or after the next drawing, which comes before
// every wait.
constexpr std::chrono::microseconds kSocketsFresh{1000};
// A connection that has not said what it wants by then is closed.
constexpr std::chrono::seconds kHelloTime{2};
constexpr int kHelloPollMs = 500;
constexpr std::size_t kMaxKeys = 4096;

// A connection that has not sent its whole first line yet.
struct Pending {
    int fd;
    Clock::time_point since;
    std::string line;
};

// The attached terminal: its own renderer, size and last frame.
struct Client {
    Client(int fd, screen::TerminalCaps caps, screen::TerminalSize size)
        : writer(fd, screen::FrameWriter::Socket{}), renderer(std::move(caps)), size(size) {}

    screen::FrameWriter writer;  // owns the socket
    screen::FrameRenderer renderer;
    screen::TerminalSize size;
    screen::Grid shown;
    bool shown_valid = false;  // false: redraw all
    screen::Grid want;
    std::string bytes;
    std::string input;  // messages not yet whole
};

class AttachedConsole final : public screen::LocalTerminal {
public:
    AttachedConsole(std::unique_ptr<screen::LocalTerminal> local, ConsoleSocket socket, StatusOf status, LogLine log)
        : local_(std::move(local)), socket_(std::move(socket)), status_(std::move(status)), log_(std::move(log)) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        watch(socket_.fd());
    }
    ~AttachedConsole() override;
    AttachedConsole(const AttachedConsole&) = delete;
    AttachedConsole& operator=(const AttachedConsole&) = delete;

    void draw(const Cell (&cells)[kRows][kCols], Cursor cursor) override;
    bool poll_key(KeyCode& key) override;
    KeyCode wait_key() override;
    int input_fd() const override;
    void restore() override;
    bool show_closing(std::string_view text) override { return local_ && local_->show_closing(text); }
    void resized() override {
        if (local_)
            local_->resized();
    }
    void beep() override;

private:
    void watch(int fd) const;
    void unwatch(int fd) const;
    void serve();
    void accept_new();
    void read_pending();
    bool read_line(Pending& pending);
    void answer(Pending& pending);
    void attach_client(Pending& pending, const console_protocol::Hello& hello);
    void detach_client();
    void read_client();
    void take_message(const console_protocol::Message& message);
    void send_now(int fd, std::string_view text) const;

    std::unique_ptr<screen::LocalTerminal> local_;
    ConsoleSocket socket_;
    StatusOf status_;
    LogLine log_;
    int epoll_ = -1;
    mutable int local_fd_ = -1;  // the local keyboard as watched
    std::vector<Pending> pending_;
    std::optional<Client> client_;
    std::deque<KeyCode> keys_;  // the attached terminal's, not yet taken
    Clock::time_point served_at_{};
    bool restored_ = false;
};

AttachedConsole::~AttachedConsole() {
    restore();
    for (Pending& pending : pending_)
        ::close(pending.fd);
    if (epoll_ >= 0)
        ::close(epoll_);
}

void AttachedConsole::watch(int fd) const {
    epoll_event wanted{EPOLLIN, {}};
    wanted.data.fd = fd;
    if (fd >= 0 && epoll_ >= 0)
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &wanted);
}

void AttachedConsole::unwatch(int fd) const {
    if (fd >= 0 && epoll_ >= 0)
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
}

// One descriptor for the visit's wait: readable when the local keyboard,
// the listening socket or a connection has something. The local terminal
// may close its keyboard; it is watched as the terminal says now.
int AttachedConsole::input_fd() const {
    const int local_fd = local_ ? local_->input_fd() : -1;
    if (local_fd != local_fd_) {
        unwatch(local_fd_);
        watch(local_fd);
        local_fd_ = local_fd;
    }
    return epoll_;
}

// Whatever the sockets have: new connections, first lines, the attached
// terminal's keys and sizes. Each is read until it has nothing, so that the
// visit's wait sleeps again once this is done.
void AttachedConsole::serve() {
    if (restored_)
        return;
    accept_new();
    read_pending();
    read_client();
}

void AttachedConsole::accept_new() {
    for (int fd; (fd = socket_.accept_trusted(log_)) >= 0;) {
        watch(fd);
        pending_.push_back({fd, Clock::now(), {}});
    }
}

void AttachedConsole::read_pending() {
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < pending_.size();) {
        Pending& pending = pending_[i];
        const bool done = read_line(pending) || now - pending.since > kHelloTime;
        if (!done) {
            ++i;
            continue;
        }
        unwatch(pending.fd);
        Pending taken = std::move(pending);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        answer(taken);
    }
}

// True once the first line is whole, or the connection has ended or sent
// too much for one: it is answered then (an incomplete line is closed).
bool AttachedConsole::read_line(Pending& pending) {
    char bytes[console_protocol::kMaxHello];
    for (;;) {
        const std::size_t newline = pending.line.find('\n');
        if (newline != std::string::npos || pending.line.size() > console_protocol::kMaxHello)
            return true;
        const ssize_t n = ::recv(pending.fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return true;
        if (n < 0)
            return false;
        pending.line.append(bytes, static_cast<std::size_t>(n));
    }
}

void AttachedConsole::answer(Pending& pending) {
    const std::size_t newline = pending.line.find('\n');
    std::optional<console_protocol::Hello> hello;
    if (newline != std::string::npos)
        hello = console_protocol::hello_parse(std::string_view(pending.line).substr(0, newline));
    if (hello && hello->list)
        send_now(pending.fd, console_protocol::status_line(status_()));
    else if (hello && client_ && !hello->takeover)
        send_now(pending.fd, "busy " + socket_.node() + "\n");
    else if (hello) {
        pending.line.erase(0, newline + 1);
        attach_client(pending, *hello);
        return;
    }
    ::close(pending.fd);
}

void AttachedConsole::attach_client(Pending& pending, const console_protocol::Hello& hello) {
    std::optional<screen::TerminalCaps> caps = screen::terminfo_caps_for(hello.term, hello.utf8);
    if (!caps) {
        send_now(pending.fd, "error " + socket_.node() + ": no terminal type " + hello.term + " here\n");
        ::close(pending.fd);
        return;
    }
    detach_client();
    send_now(pending.fd, "ok " + socket_.node() + "\n");
    client_.emplace(pending.fd, std::move(*caps), screen::TerminalSize{hello.rows, hello.cols});
    client_->input = std::move(pending.line);
    watch(pending.fd);
    log_("console for node " + socket_.node() + ": attached");
}

// The attached terminal's attributes back to normal below what it shows,
// if it takes that now; the connection is closed.
void AttachedConsole::detach_client() {
    if (!client_)
        return;
    if (client_->writer.finish_pending())
        client_->writer.start(client_->shown_valid ? client_->renderer.leave(client_->shown)
                                                   : client_->renderer.leave_unknown());
    unwatch(client_->writer.fd());
    client_.reset();
}

void AttachedConsole::read_client() {
    if (!client_)
        return;
    char bytes[4096];
    for (;;) {
        const ssize_t n = ::recv(client_->writer.fd(), bytes, sizeof bytes, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        if (n <= 0) {
            log_("console for node " + socket_.node() + ": detached");
            detach_client();
            return;
        }
        client_->input.append(bytes, static_cast<std::size_t>(n));
    }
    while (client_) {
        std::optional<console_protocol::Message> message = console_protocol::message_take(client_->input);
        if (!message)
            break;
        take_message(*message);
    }
}

// Keys are decoded message by message: a terminal sends a key's sequence in
// one piece, so an escape that ends a message is the Esc key.
void AttachedConsole::take_message(const console_protocol::Message& message) {
    if (message.type == console_protocol::kSize) {
        int rows = 0, cols = 0;
        if (console_protocol::size_parse(message.payload, rows, cols)) {
            client_->size = {rows, cols};
            client_->shown_valid = false;
        }
        return;
    }
    if (message.type != console_protocol::kKeys)
        return;
    std::string_view bytes = message.payload;
    while (!bytes.empty() && keys_.size() < kMaxKeys) {
        screen::Decoded decoded = screen::decode_key(bytes);
        if (decoded.result == screen::DecodeResult::need_more)
            decoded = screen::decode_key_timed_out(bytes);
        bytes.remove_prefix(decoded.consumed);
        if (decoded.result == screen::DecodeResult::complete)
            keys_.push_back(decoded.key);
    }
}

// A short answer on a fresh connection: the socket's buffer takes it whole.
void AttachedConsole::send_now(int fd, std::string_view text) const {
    [[maybe_unused]] const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

void AttachedConsole::draw(const Cell (&cells)[kRows][kCols], Cursor cursor) {
    if (local_)
        local_->draw(cells, cursor);
    served_at_ = {};
    if (!client_ || restored_)
        return;
    Client& client = *client_;
    if (!client.writer.finish_pending()) {
        client.shown_valid = false;
        return;
    }
    screen::grid_fill(client.want, cells, cursor, client.size, false);
    client.bytes.clear();
    client.renderer.frame_into(client.bytes, client.want, client.shown_valid ? &client.shown : nullptr);
    if (client.bytes.empty())
        return;
    client.shown_valid = client.writer.start(client.bytes) && !client.writer.take_loss();
    if (client.shown_valid)
        std::swap(client.shown, client.want);
}

// Local keys first, then the attached terminal's.
bool AttachedConsole::poll_key(KeyCode& key) {
    if (local_ && local_->poll_key(key))
        return true;
    const Clock::time_point now = Clock::now();
    if (keys_.empty() && now - served_at_ >= kSocketsFresh) {
        served_at_ = now;
        serve();
    }
    if (keys_.empty())
        return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

// No key can come from a keyboard that has closed with no terminal
// attached: 0 at once, as a headless console answers.
KeyCode AttachedConsole::wait_key() {
    for (;;) {
        served_at_ = {};
        KeyCode key = 0;
        if (poll_key(key))
            return key;
        const int fd = input_fd();
        if (local_fd_ < 0 && !client_ && pending_.empty())
            return 0;
        pollfd ready{fd, POLLIN, 0};
        ::poll(&ready, 1, pending_.empty() ? -1 : kHelloPollMs);
    }
}

void AttachedConsole::beep() {
    if (local_)
        local_->beep();
    if (client_ && client_->writer.finish_pending())
        client_->writer.start("\a");
}

// The visit's end: the local terminal given back, the attached one left
// with normal attributes, the socket removed.
void AttachedConsole::restore() {
    if (restored_)
        return;
    restored_ = true;
    if (local_)
        local_->restore();
    detach_client();
    socket_.close();
}

}  // namespace

std::unique_ptr<screen::LocalTerminal> attached_console(std::unique_ptr<screen::LocalTerminal> local,
                                                        ConsoleSocket socket, StatusOf status, LogLine log) {
    return std::make_unique<AttachedConsole>(std::move(local), std::move(socket), std::move(status), std::move(log));
}

}  // namespace attach
