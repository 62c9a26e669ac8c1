#include "terminal/frame_writer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace screen {

FrameWriter::FrameWriter(int fd) {
    if (const char* name = ::ttyname(fd))
        fd_ = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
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
            break;
        } else {
            return -1;
        }
    }
    return static_cast<long>(done);
}

bool FrameWriter::finish_pending() {
    if (pending_.empty() || fd_ < 0)
        return true;
    const long n = write_now(pending_);
    if (n < 0)
        pending_.clear();
    else
        pending_.erase(0, static_cast<std::size_t>(n));
    return pending_.empty();
}

bool FrameWriter::start(std::string_view frame) {
    if (fd_ < 0)
        return false;
    const long n = write_now(frame);
    if (n <= 0)
        return false;
    pending_.assign(frame.substr(static_cast<std::size_t>(n)));
    return true;
}

void FrameWriter::write_until(std::string_view text, std::chrono::steady_clock::time_point deadline) {
    if (fd_ < 0)
        return;
    pending_.append(text);
    while (!finish_pending()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready{fd_, POLLOUT, 0};
        ::poll(&ready, 1, static_cast<int>(left.count()));
    }
    pending_.clear();
}

}  // namespace screen
