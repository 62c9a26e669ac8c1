#include "line/fd_line.hpp"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "common/clock.hpp"
#include "common/crash_restore.hpp"
#include "common/file_ops.hpp"
#include "line/line_state.hpp"
#include "line/port.hpp"

namespace line {
namespace {

constexpr int kReadChunk = 1024;
constexpr int kShortWriteMs = 2000;
constexpr int kDrainLimitMs = 10000;
constexpr int kDrainStepMs = 5;
constexpr int kCarrierRecheckMs = 1000;
constexpr std::int64_t kStatusFreshUs = 1000;
// A caller who has taken none of the queued output for this long holds the
// node for nothing: the line counts as dropped.
constexpr std::int64_t kFrozenLineMs = 60000;
constexpr int kStallSliceMs = 1000;
// A reader that has kept the line waiting gets small writes: a socket that
// frees only whole writes then shows each few bytes it takes as progress.
constexpr std::size_t kStalledWriteBytes = 256;

bool is_socket(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// A file description of our own for what fd is, non-blocking; -1 where the
// system gives none. A pty's master is never opened anew: that makes a new
// pseudo-terminal.
int reopen_nonblocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    unsigned int pty_number = 0;
    if (flags < 0 || ::ioctl(fd, TIOCGPTN, &pty_number) == 0)
        return -1;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const int own = ::open(path.c_str(), (flags & O_ACCMODE) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own >= 0 && !file_ops::same_file(fd, own)) {
        ::close(own);
        return -1;
    }
    return own;
}

std::int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t steady_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// A borrowed descriptor shares its file status flags with the board (one
// open file description), so none of them is changed: a socket is used
// with MSG_DONTWAIT on output, anything else through a non-blocking description of
// our own. Only where none can be had are the flags changed, and put back.
// A socket's input is read only once poll has found it there.
FdLine::End FdLine::take_end(int fd, bool owned) {
    const bool socket = is_socket(fd);
    if (owned || socket)
        return {fd, -1, socket, false};
    if (const int own = reopen_nonblocking(fd); own >= 0)
        return {own, -1, false, true};
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        crash_restore_flags(fd, flags);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    return {fd, flags, false, false};
}

FdLine::FdLine(int in_fd, int out_fd, bool owned)
    : owned_(owned), in_(take_end(in_fd, owned)), out_(out_fd == in_fd ? in_ : take_end(out_fd, owned)),
      in_fd_(in_.fd), out_fd_(out_.fd), out_peer_(Peer::other), terminal_(in_fd), borrowed_in_(in_fd),
      borrowed_out_(out_fd) {
    struct stat info {};
    if (::isatty(out_fd_))
        out_peer_ = Peer::terminal;
    else if (out_.socket)
        out_peer_ = Peer::socket;
    else if (::fstat(out_fd_, &info) == 0 && S_ISFIFO(info.st_mode))
        out_peer_ = Peer::pipe;
}

// What is still queued goes out, as a FOSSIL driver kept sending its buffer
// after the program left; a peer that takes nothing holds the end briefly.
FdLine::~FdLine() {
    if (!lost())
        write_queue(kShortWriteMs);
    restore_and_close();
}

void FdLine::restore_and_close() {
    terminal_.restore();
    if (owned_) {
        ::close(in_fd_);
        if (out_fd_ != in_fd_)
            ::close(out_fd_);
        return;
    }
    give_back(out_, borrowed_out_);
    if (borrowed_in_ != borrowed_out_)
        give_back(in_, borrowed_in_);
}

void FdLine::give_back(const End& end, int borrowed) {
    if (end.reopened)
        ::close(end.fd);
    if (end.flags >= 0) {
        ::fcntl(borrowed, F_SETFL, end.flags);
        crash_restore_forget(borrowed);
    }
}

ssize_t FdLine::write_some(const char* bytes, std::size_t size) {
    if (out_.socket)
        return ::send(out_fd_, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    return ::write(out_fd_, bytes, size);
}

// Called only once poll has found input (or the end) waiting, and the door
// is the line's one reader: read(2) returns at once on a blocking socket too.
ssize_t FdLine::read_some(char* buffer, std::size_t size) {
    return ::read(in_fd_, buffer, size);
}

void FdLine::add_filter(std::unique_ptr<LineFilter> filter) {
    std::string greeting;
    filter->greet(greeting);
    filters_.push_back(std::move(filter));
    queue_below(filters_.size() - 1, greeting);
    write_queue(kShortWriteMs);
}

std::uint16_t FdLine::set_line(std::uint8_t) {
    return status();
}

// A signal hang-up counts for every line, from the moment it is noticed.
bool FdLine::lost() {
    if (!hung_up_ && line_hung_up())
        hang_up();
    return hung_up_;
}

void FdLine::hang_up() {
    hung_up_ = true;
    tx_.clear();
}

bool FdLine::carrier() {
    return !lost() && carrier_present();
}

std::uint16_t FdLine::status() {
    refresh_input();
    std::uint16_t word = carrier() ? kStatusCarrier : 0;
    if (rx_pos_ < rx_.size())
        word |= kStatusDataReady;
    return word;
}

std::uint16_t FdLine::send(std::uint8_t byte) {
    if (lost())
        return 0;
    const char c = static_cast<char>(byte);
    queue_below(filters_.size(), std::string_view(&c, 1));
    sent_since_refresh_ = true;
    return kStatusCarrier | (rx_pos_ < rx_.size() ? kStatusDataReady : 0);
}

void FdLine::send_run(std::string_view bytes) {
    if (lost())
        return;
    queue_below(filters_.size(), bytes);
    sent_since_refresh_ = true;
}

// Bytes entering at filter `level` (filters_.size() is the door's own level)
// pass every filter beneath it into the queue.
void FdLine::queue_below(std::size_t level, std::string_view bytes) {
    if (level == 0) {
        tx_.append(bytes);
    } else {
        std::string current(bytes), next;
        for (std::size_t i = level; i-- > 0;) {
            next.clear();
            filters_[i]->encode(current, next);
            current.swap(next);
        }
        tx_ += current;
    }
    if (tx_.size() >= kTransmitQueueSize)
        write_queue(-1);
}

void FdLine::purge_output() {
    tx_.clear();
}

// A wait or a pause follows: the first status request after it asks the
// kernel, unless the wait brings the kernel's answer itself.
void FdLine::flush_output() {
    sent_since_refresh_ = answered_by_wait_ = false;
    if (!lost())
        write_queue(-1);
}

void FdLine::drain_output() {
    if (lost())
        return;
    write_queue(-1);
    wait_peer_has_all();
}

// Writes the queue, waiting up to timeout_ms (-1: as long as the caller
// takes some of it) whenever the kernel takes no more. True when it is empty.
bool FdLine::write_queue(int timeout_ms) {
    std::size_t done = 0;
    while (done < tx_.size() && !lost()) {
        ++write_calls_;
        const ssize_t n = write_some(tx_.data() + done, std::min(tx_.size() - done, write_size()));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            stalled_since_ms_ = -1;
        } else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN) {
            if (!(timeout_ms < 0 ? wait_taken() : wait_writable(timeout_ms)))
                break;
        } else
            hang_up();  // EPIPE, EIO, ECONNRESET: the peer is gone
    }
    if (!hung_up_)
        tx_.erase(0, done);
    return tx_.empty();
}

std::size_t FdLine::write_size() const {
    if (stalled_since_ms_ >= 0 && monotonic_ms() - stalled_since_ms_ >= kStallSliceMs)
        return kStalledWriteBytes;
    return tx_.size();
}

bool FdLine::wait_writable(int timeout_ms) {
    pollfd fds[2] = {{out_fd_, POLLOUT, 0}, {line_signal_fd(), POLLIN, 0}};
    const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
    if (ready < 0)
        return errno == EINTR;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
        hang_up();
    return (fds[0].revents & POLLOUT) && !lost();
}

// The queue waits for a caller who takes nothing, a slice at a time; bytes
// the peer takes (the count not yet taken falls) are progress as much as a
// write is. No progress for kFrozenLineMs is a hang-up.
bool FdLine::wait_taken() {
    const std::int64_t now = monotonic_ms();
    const int not_taken = bytes_not_taken();
    if (stalled_since_ms_ < 0 || not_taken < not_taken_at_wait_)
        stalled_since_ms_ = now;
    not_taken_at_wait_ = not_taken;
    if (now - stalled_since_ms_ >= kFrozenLineMs) {
        hang_up();
        return false;
    }
    if (line_state.stall_wait) {
        line_state.stall_wait->wait_writable(out_fd_);
    } else {
        pollfd fds[2] = {{out_fd_, POLLOUT, 0}, {line_signal_fd(), POLLIN, 0}};
        if (::poll(fds, fds[1].fd >= 0 ? 2 : 1, kStallSliceMs) > 0 && fds[1].revents)
            line_signals_drain();  // the flags keep what came, for the door's next wait
    }
    return !lost();
}

// On a terminal the kernel knows when the last bit has left; on a socket
// or pipe the bytes not yet taken are counted down, for a bounded time.
void FdLine::wait_peer_has_all() {
    if (out_peer_ == Peer::terminal) {
        ::tcdrain(out_fd_);
        return;
    }
    const std::int64_t give_up = steady_ms() + kDrainLimitMs;
    while (!lost() && bytes_not_taken() > 0 && steady_ms() < give_up)
        ::poll(nullptr, 0, kDrainStepMs);
}

int FdLine::bytes_not_taken() const {
    int count = 0;
    if (out_peer_ == Peer::socket && ::ioctl(out_fd_, SIOCOUTQ, &count) == 0)
        return count;
    if (out_peer_ == Peer::pipe && ::ioctl(out_fd_, FIONREAD, &count) == 0)
        return count;
    if (out_peer_ == Peer::terminal && ::ioctl(out_fd_, TIOCOUTQ, &count) == 0)
        return count;
    return 0;
}

// Waits for a byte, writing the queue first so that the caller sees what
// the byte answers. A hang-up ends the wait with 0.
int FdLine::receive() {
    if (rx_pos_ == rx_.size())
        flush_output();
    while (rx_pos_ == rx_.size()) {
        if (!carrier())
            return 0;
        wait_readable(kCarrierRecheckMs);
        refresh_input();
    }
    return static_cast<unsigned char>(rx_[rx_pos_++]);
}

void FdLine::wait_readable(int timeout_ms) {
    sent_since_refresh_ = answered_by_wait_ = false;
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {line_signal_fd(), POLLIN, 0}};
    ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
}

// Takes what the kernel holds for us now, without waiting. During a burst
// of output, and in the pass that follows a wait whose poll answered for
// the line, the kernel's answer of the last millisecond stands. Status
// requests with nothing in between always ask the kernel, and so does the
// first one after a wait that did not answer.
void FdLine::refresh_input() {
    if (lost())
        return;
    const std::int64_t now = steady_us();
    if ((sent_since_refresh_ || answered_by_wait_) && now - refreshed_at_us_ < kStatusFreshUs)
        return;
    sent_since_refresh_ = answered_by_wait_ = false;
    refreshed_at_us_ = now;
    pollfd fd{in_fd_, POLLIN | POLLRDHUP, 0};
    if (::poll(&fd, 1, 0) > 0)
        take_poll_answer(fd.revents);
}

void FdLine::wait_saw(short revents) {
    if (lost())
        return;
    sent_since_refresh_ = false;
    answered_by_wait_ = true;
    refreshed_at_us_ = steady_us();
    take_poll_answer(revents);
}

void FdLine::take_poll_answer(short revents) {
    if ((revents & POLLIN) && rx_pos_ == rx_.size())
        read_available();
    if (revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL))
        hang_up();
}

void FdLine::read_available() {
    char buffer[kReadChunk];
    const ssize_t n = read_some(buffer, sizeof buffer);
    if (n > 0)
        take_input(std::string_view(buffer, static_cast<std::size_t>(n)));
    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        hang_up();  // end of file, EIO
}

// Raw bytes climb the filters into the input buffer; what a filter answers
// the peer goes out at once.
void FdLine::take_input(std::string_view raw) {
    if (rx_pos_ == rx_.size()) {
        rx_.clear();
        rx_pos_ = 0;
    }
    std::string current(raw), next, answer;
    bool answered = false;
    for (std::size_t i = 0; i < filters_.size(); ++i) {
        next.clear();
        answer.clear();
        filters_[i]->decode(current, next, answer);
        if (!answer.empty()) {
            queue_below(i, answer);
            answered = true;
        }
        current.swap(next);
    }
    rx_ += current;
    if (answered)
        write_queue(kShortWriteMs);
}

}  // namespace line
