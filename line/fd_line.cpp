#include "line/fd_line.hpp"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "line/port.hpp"
#include "common/crash_restore.hpp"

namespace line {
namespace {

constexpr int kReadChunk = 1024;
constexpr int kShortWriteMs = 2000;
constexpr int kDrainLimitMs = 10000;
constexpr int kDrainStepMs = 5;
constexpr int kCarrierRecheckMs = 1000;
constexpr std::int64_t kStatusFreshUs = 1000;

// The flags as they were are remembered for a crash, which skips every
// other way of giving them back.
void make_nonblocking(int fd, int flags) {
    if (flags < 0)
        return;
    crash_restore_flags(fd, flags);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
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

FdLine::FdLine(int in_fd, int out_fd, bool owned)
    : in_fd_(in_fd), out_fd_(out_fd), owned_(owned), out_peer_(Peer::other), terminal_(in_fd) {
    // Both are read first: standard input and output often share one open
    // file, and its flags are what must come back.
    in_flags_ = ::fcntl(in_fd_, F_GETFL);
    out_flags_ = ::fcntl(out_fd_, F_GETFL);
    make_nonblocking(in_fd_, in_flags_);
    make_nonblocking(out_fd_, out_flags_);
    struct stat info {};
    if (::isatty(out_fd_))
        out_peer_ = Peer::terminal;
    else if (::fstat(out_fd_, &info) == 0 && S_ISSOCK(info.st_mode))
        out_peer_ = Peer::socket;
    else if (S_ISFIFO(info.st_mode))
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
    crash_restore_forget(out_fd_);
    crash_restore_forget(in_fd_);
    if (owned_) {
        ::close(in_fd_);
        if (out_fd_ != in_fd_)
            ::close(out_fd_);
        return;
    }
    if (out_flags_ >= 0)
        ::fcntl(out_fd_, F_SETFL, out_flags_);
    if (in_flags_ >= 0)
        ::fcntl(in_fd_, F_SETFL, in_flags_);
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

// Writes the queue, waiting up to timeout_ms (-1: as long as the line
// lasts) whenever the kernel takes no more. True when it is empty.
bool FdLine::write_queue(int timeout_ms) {
    std::size_t done = 0;
    while (done < tx_.size() && !lost()) {
        ++write_calls_;
        const ssize_t n = ::write(out_fd_, tx_.data() + done, tx_.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN) {
            if (!wait_writable(timeout_ms))
                break;
        } else
            hang_up();  // EPIPE, EIO, ECONNRESET: the peer is gone
    }
    if (!hung_up_)
        tx_.erase(0, done);
    return tx_.empty();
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
    const ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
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
