#pragma once
// Fakes of the three platform seams: a scripted line, a scripted local
// keyboard, a settable clock and a wait that moves that clock instead of
// sleeping, so that minutes of door time pass in microseconds.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/wait.hpp"
#include "common/clock.hpp"
#include "line/line_driver.hpp"
#include "screen/screen_model.hpp"

namespace test {

class FakeClock final : public Clock {
public:
    std::int64_t now_ms() override { return ms_; }
    void set_ms(std::int64_t ms) { ms_ = ms; }
    void advance_ms(std::int64_t ms) { ms_ += ms; }

private:
    std::int64_t ms_ = 0;
};

// Something that comes in at a given fake-clock time.
template <typename T>
struct Timed {
    T value;
    std::int64_t at_ms;
};

// The caller's line: bytes typed by the caller, bytes the door sent.
class FakeLine final : public line::LineDriver {
public:
    // The caller's bytes, available at once or from at_ms on.
    void type(std::string_view bytes) { type_at(0, bytes); }
    void type_at(std::int64_t at_ms, std::string_view bytes);
    void set_carrier(bool on) { carrier_ = on; }
    void drop_carrier_at(std::int64_t at_ms) { drop_at_ms_ = at_ms; }

    bool carrier() const;
    bool data_ready() const;
    bool input_left() const { return !input_.empty(); }
    // The earliest fake time at which something new happens on the line, or -1.
    std::int64_t next_event_ms() const;

    std::string sent;        // every byte the door sent, in order
    int purges = 0;
    int drains = 0;
    int flushes = 0;
    int settings = -1;       // the last settings byte of set_line

    std::uint16_t set_line(std::uint8_t byte) override;
    std::uint16_t send(std::uint8_t byte) override;
    int receive() override;
    std::uint16_t status() override;
    void purge_output() override { ++purges; }
    void drain_output() override { ++drains; }
    void flush_output() override { ++flushes; }
    int wait_fd() const override { return -1; }

private:
    std::deque<Timed<std::uint8_t>> input_;
    bool carrier_ = true;
    std::int64_t drop_at_ms_ = -1;
};

// The sysop's terminal: a key script in, draws counted.
class FakeTerminal final : public screen::LocalTerminal {
public:
    void press(KeyCode key) { press_at(0, key); }
    void press_at(std::int64_t at_ms, KeyCode key) { keys_.push_back({key, at_ms}); }
    bool key_available() const;
    bool keys_left() const { return !keys_.empty(); }
    std::int64_t next_key_ms() const { return keys_.empty() ? -1 : keys_.front().at_ms; }

    int draws = 0;
    int restores = 0;
    // What the sysop saw at the last draw (the model at the last flush).
    screen::Cell seen[screen::kRows][screen::kCols] = {};
    screen::Cursor seen_cursor;
    std::string seen_row(int row) const;  // without trailing blanks

    void draw(const screen::Cell (&cells)[screen::kRows][screen::kCols],
              screen::Cursor cursor) override;
    bool poll_key(KeyCode& key) override;
    KeyCode wait_key() override;
    int input_fd() const override { return -1; }
    void restore() override { ++restores; }
    void beep() override { ++beeps; }
    int beeps = 0;  // bells rung on the sysop's terminal

private:
    std::deque<Timed<KeyCode>> keys_;
};

// The wait on fake time: returns at once when the line or the keyboard has
// something, else moves the clock to the deadline or to the next scripted
// event, whichever comes first.
class FakeWaiter final : public Waiter {
public:
    void wait_until(std::int64_t deadline_ms) override;
    void pause_ms(int ms) override;
    void reset(std::int64_t limit_ms);

    int waits = 0;
    std::int64_t paused_ms = 0;

private:
    std::int64_t limit_ms_ = 0;
    int idle_returns_ = 0;
};

}  // namespace test
