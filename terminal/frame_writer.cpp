/*
 * Sends bytes to a terminal or socket without waiting and keeps in pending_ what did not go.
 * Before each frame a caller runs finish_pending until it is true, since start overwrites
 * pending_. A failed write sets lost_, which stays set until take_loss reads it. Only write_until
 * waits, up to its deadline.
 */
#include "terminal/frame_writer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "common/system_log.hpp"

namespace screen {

namespace {

// A descriptor of our own on the terminal behind fd, non-blocking, when the
// path opens that very device; -1 otherwise.
int open_same_terminal(const char* path, const struct stat& behind) {
    if (!path)
        return -1;
    // A fresh open has status flags of its own; a dup would share O_NONBLOCK with the inherited
    // descriptor.
    const int fd = ::open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && S_ISCHR(opened.st_mode) && opened.st_rdev == behind.st_rdev)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

}  // namespace

// Through /proc the open reaches the very file behind fd, whatever name
// the terminal has; the name ttyname finds is the second way.
FrameWriter::FrameWriter(int fd) {
    struct stat behind {};
    if (::fstat(fd, &behind) != 0 || !S_ISCHR(behind.st_mode)) {
        failure_ = "standard output is no terminal";
        return;
    }
    const std::string own = "/proc/self/fd/" + std::to_string(fd);
    fd_ = open_same_terminal(own.c_str(), behind);
    if (fd_ < 0)
        fd_ = open_same_terminal(::ttyname(fd), behind);
    if (fd_ < 0) {
        failure_ = "the terminal behind standard output could not be opened for writing";
        system_log("The sysop's console draws nothing: " + failure_ + ".");
    }
}

FrameWriter::~FrameWriter() {
    if (fd_ >= 0)
        ::close(fd_);
}

long FrameWriter::write_now(std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = socket_ ? ::send(fd_, text.data() + done, text.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL)
                                  : ::write(fd_, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            // A full terminal is no failure: the count so far is returned and the caller keeps the
            // rest.
            break;
        } else {
            lost_ = true;
            return -1;
        }
    }
    return static_cast<long>(done);
}

bool FrameWriter::finish_pending() {
    if (pending_.empty() || fd_ < 0)
        return true;
    const long n = write_now(pending_);
    // After a failure the rest is dropped and the answer is true, so only take_loss tells this
    // from a finished frame.
    if (n < 0)
        pending_.clear();
    else
        pending_.erase(0, static_cast<std::size_t>(n));
    return pending_.empty();
}

bool FrameWriter::take_loss() {
    return std::exchange(lost_, false);
}

bool FrameWriter::start(std::string_view frame) {
    if (fd_ < 0)
        return false;
    const long n = write_now(frame);
    // Zero means full and -1 failed; both drop the frame, but only the failure sets lost_.
    if (n <= 0)
        return false;
    // If 60 of 100 bytes went, the other 40 wait here and the frame counts as started.
    pending_.assign(frame.substr(static_cast<std::size_t>(n)));
    return true;
}

void FrameWriter::write_until(std::string_view text, std::chrono::steady_clock::time_point deadline) {
    if (fd_ < 0)
        return;
    // Behind the unfinished frame, so that text cannot land inside one of its cut sequences.
    pending_.append(text);
    while (!finish_pending()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Less than a millisecond left counts as 0 and ends the wait. The result of poll is not
        // needed, as the loop tries the write and reads the clock again.
        if (left.count() <= 0)
            break;
        pollfd ready{fd_, POLLOUT, 0};
        ::poll(&ready, 1, static_cast<int>(left.count()));
    }
    pending_.clear();
}

}  // namespace screen
