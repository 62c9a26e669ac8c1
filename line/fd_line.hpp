#pragma once
// The core every line driver shares: a descriptor to read, one to write, the
// transmit queue, the input buffer, the filters and the hang-up. The line
// types are thin openers around it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "line/line_driver.hpp"
#include "line/line_filter.hpp"
#include "line/raw_terminal.hpp"

namespace line {

constexpr std::size_t kTransmitQueueSize = 4096;

class FdLine : public LineDriver {
public:
    // in and out may be one descriptor; owned ones are closed at the end,
    // borrowed ones keep their file status flags. A terminal on in is set
    // raw for the visit and given back as it was.
    FdLine(int in_fd, int out_fd, bool owned);
    ~FdLine() override;
    FdLine(const FdLine&) = delete;
    FdLine& operator=(const FdLine&) = delete;

    std::uint16_t set_line(std::uint8_t settings) override;
    std::uint16_t send(std::uint8_t byte) override;
    void send_run(std::string_view bytes) override;
    int receive() override;
    std::uint16_t status() override;
    void purge_output() override;
    void drain_output() override;
    void flush_output() override;
    int wait_fd() const override { return in_fd_; }
    void wait_saw(short revents) override;

    // Stacks a filter on top of those there and queues its greeting.
    void add_filter(std::unique_ptr<LineFilter> filter);
    // write(2) calls made so far, for the benchmark and tests.
    std::uint64_t write_calls() const { return write_calls_; }

protected:
    // The line type's own carrier test (DCD on a serial port).
    virtual bool carrier_present() { return true; }
    int out_fd() const { return out_fd_; }

private:
    // A descriptor as the line uses it: a borrowed one's own non-blocking
    // copy (reopened), or itself with the flags to put back (flags >= 0).
    struct End {
        int fd;
        int flags;
        bool socket;
        bool reopened;
    };
    static End take_end(int fd, bool owned);
    static void give_back(const End& end, int borrowed);
    ssize_t write_some(const char* bytes, std::size_t size);
    ssize_t read_some(char* buffer, std::size_t size);
    bool carrier();
    void queue_below(std::size_t level, std::string_view bytes);
    void take_input(std::string_view raw);
    void refresh_input();
    void take_poll_answer(short revents);
    void read_available();
    bool write_queue(int timeout_ms);
    bool wait_writable(int timeout_ms);
    bool wait_taken();
    std::size_t write_size() const;
    void wait_readable(int timeout_ms);
    void wait_peer_has_all();
    int bytes_not_taken() const;
    bool lost();
    void hang_up();
    void restore_and_close();

    enum class Peer { other, terminal, socket, pipe };

    bool owned_;
    End in_;
    End out_;
    int in_fd_;
    int out_fd_;
    Peer out_peer_;
    RawTerminal terminal_;
    int borrowed_in_;
    int borrowed_out_;
    bool hung_up_ = false;
    std::string tx_;
    std::string rx_;
    std::size_t rx_pos_ = 0;
    std::vector<std::unique_ptr<LineFilter>> filters_;
    std::uint64_t write_calls_ = 0;
    // The monotonic time since which the queue waits with nothing taken
    // (-1: it does not), and the peer's untaken bytes at the last wait.
    std::int64_t stalled_since_ms_ = -1;
    int not_taken_at_wait_ = 0;
    // The kernel's last answer may stand (for a millisecond): bytes were
    // queued since it, or it came with the wait and nothing asked since.
    bool sent_since_refresh_ = false;
    bool answered_by_wait_ = false;
    std::int64_t refreshed_at_us_ = 0;
};

}  // namespace line
