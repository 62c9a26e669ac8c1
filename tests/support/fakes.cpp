/*
 * Plays scripted bytes and keys to the door on a clock that moves only when a test or a fake moves
 * it. Each event carries its time and counts as ready once the clock has reached it. FakeWaiter
 * and the blocking reads jump the clock to the next event, so the outcome follows the script and
 * not real time. A blocking read with nothing left to wait for throws std::logic_error instead of
 * hanging the test.
 */
#include "tests/support/fakes.hpp"

#include <algorithm>
#include <stdexcept>

#include "common/clock.hpp"
#include "console/caller_line.hpp"
#include "line/port.hpp"
#include "tests/support/door_test.hpp"

namespace test {

namespace {

// The earlier of two event times, where -1 is none.
std::int64_t earliest(std::int64_t a, std::int64_t b) {
    if (a < 0)
        return b;
    return (b < 0) ? a : std::min(a, b);
}

void move_clock_to(std::int64_t ms) {
    // Events set for time 0 lie in the past, so the clock is only ever moved forward here.
    if (ms > clock_ms())
        fakes().clock.set_ms(ms);
}

}  // namespace

// The queue keeps the order of the calls, not of the times: a byte added later waits behind the
// front one even if its own time is earlier.
void FakeLine::type_at(std::int64_t at_ms, std::string_view bytes) {
    for (char c : bytes)
        input_.push_back({static_cast<std::uint8_t>(c), at_ms});
}

bool FakeLine::carrier() const {
    return carrier_ && (drop_at_ms_ < 0 || clock_ms() < drop_at_ms_);
}

bool FakeLine::data_ready() const {
    return !input_.empty() && input_.front().at_ms <= clock_ms();
}

std::int64_t FakeLine::next_event_ms() const {
    // Once the carrier is gone, a set drop time is no longer an event to wait for.
    const std::int64_t drop = carrier() ? drop_at_ms_ : -1;
    return earliest(input_.empty() ? -1 : input_.front().at_ms, drop);
}

std::uint16_t FakeLine::set_line(std::uint8_t byte) {
    settings = byte;
    return status();
}

std::uint16_t FakeLine::send(std::uint8_t byte) {
    sent.push_back(static_cast<char>(byte));
    return status();
}

// Waits, on fake time, for the next byte; a hang-up ends the wait with 0.
int FakeLine::receive() {
    // Bytes that are ready are given out even after a hang-up. With a drop set at 500 and a byte
    // at 800, the clock moves to 500 and the result is 0, with the byte still queued.
    if (!data_ready()) {
        const std::int64_t next = next_event_ms();
        if (!carrier() || next < 0) {
            if (carrier())
                throw std::logic_error("FakeLine::receive would wait for ever");
            return 0;
        }
        move_clock_to(next);
        if (!data_ready())
            return 0;
    }
    const std::uint8_t byte = input_.front().value;
    input_.pop_front();
    return byte;
}

std::uint16_t FakeLine::status() {
    return static_cast<std::uint16_t>((carrier() ? kStatusCarrier : 0) |
                                      (data_ready() ? kStatusDataReady : 0));
}

void FakeTerminal::draw(const screen::Cell (&cells)[screen::kRows][screen::kCols],
                        screen::Cursor cursor) {
    ++draws;
    std::copy(&cells[0][0], &cells[0][0] + screen::kRows * screen::kCols, &seen[0][0]);
    seen_cursor = cursor;
}

std::string FakeTerminal::seen_row(int row) const {
    std::string text;
    for (const screen::Cell& cell : seen[row])
        text.push_back(static_cast<char>(cell.glyph));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool FakeTerminal::key_available() const {
    return !keys_.empty() && keys_.front().at_ms <= clock_ms();
}

bool FakeTerminal::poll_key(KeyCode& key) {
    if (!key_available())
        return false;
    key = keys_.front().value;
    keys_.pop_front();
    return true;
}

KeyCode FakeTerminal::wait_key() {
    if (keys_.empty())
        throw std::logic_error("FakeTerminal::wait_key would wait for ever");
    move_clock_to(keys_.front().at_ms);
    KeyCode key = 0;
    poll_key(key);
    return key;
}

void FakeWaiter::reset(std::int64_t limit_ms) {
    limit_ms_ = limit_ms;
    idle_returns_ = 0;
    waits = 0;
    paused_ms = 0;
}

void FakeWaiter::wait_until(std::int64_t deadline_ms) {
    ++waits;
    FakeLine* line = fake_line();
    FakeTerminal* terminal = fake_terminal();
    // A local run has no line whose hang-up could wake the wait.
    const bool line_wakes = line && (line->data_ready() || (!line->carrier() && !local_mode));
    if (line_wakes || (terminal && terminal->key_available())) {
        // A loop that keeps waiting without taking what is there spins.
        if (++idle_returns_ > 10000)
            throw std::logic_error("FakeWaiter: a loop waits without taking its input");
        return;
    }
    idle_returns_ = 0;
    std::int64_t next = earliest(line ? line->next_event_ms() : -1,
                                 terminal ? terminal->next_key_ms() : -1);
    // With a deadline of 1000, a key at 400 ends the wait at 400, while a key at 1500 lets it run
    // to 1000.
    move_clock_to(next < 0 ? deadline_ms : std::min(next, deadline_ms));
    if (clock_ms() > limit_ms_)
        throw std::logic_error("FakeWaiter: the door waits for ever");
}

void FakeWaiter::pause_ms(int ms) {
    paused_ms += ms;
    // A pause moves the clock whatever input is ready, and does not check the limit.
    fakes().clock.advance_ms(ms);
}

}  // namespace test
