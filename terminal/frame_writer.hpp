#pragma once
// Frames for the sysop's terminal, written through a non-blocking descriptor
// of our own so that a terminal that stops reading never holds the visit up.
// A frame that has started is finished before the next one; a frame that
// cannot start is dropped, and the caller is told so.

#include <chrono>
#include <string>
#include <string_view>

namespace screen {

class FrameWriter {
public:
    // Opens the terminal behind fd anew, non-blocking; the inherited
    // descriptor's own flags are never touched. A terminal that cannot be
    // opened is told to the system log once.
    explicit FrameWriter(int fd);
    // Takes a connected socket of our own as it is (an attached console),
    // and closes it when it goes; it is written with MSG_DONTWAIT and never
    // raises SIGPIPE.
    struct Socket {};
    FrameWriter(int socket_fd, Socket) : fd_(socket_fd), socket_(true) {}
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    bool open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Why the terminal is not open ("" when it is).
    const std::string& failure() const { return failure_; }
    // Writes what is left of the frame in progress; true once none is left.
    bool finish_pending();
    // True once after a write failed (not for a full terminal or a signal):
    // bytes were lost, so what the terminal shows is no longer known.
    bool take_loss();
    // Starts a frame (none may be pending); false when not one byte of it
    // could go, and the frame is dropped.
    bool start(std::string_view frame);
    // Writes the rest of the frame in progress and then text, waiting for the
    // terminal until deadline; what has not gone by then is dropped.
    void write_until(std::string_view text, std::chrono::steady_clock::time_point deadline);

private:
    // Bytes of text written without waiting; -1 when the terminal is gone.
    long write_now(std::string_view text);

    int fd_ = -1;
    bool socket_ = false;
    std::string failure_;
    bool lost_ = false;
    std::string pending_;
};

}  // namespace screen
