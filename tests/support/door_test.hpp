#pragma once
// One reset of all program-wide state for unit tests, with the fakes of the
// three seams installed, and small helpers for checking both screens.

#include <cstdint>
#include <string>

#include "tests/support/fakes.hpp"

namespace test {

struct DoorFakes {
    FakeClock clock;
    FakeWaiter waiter;
    FakeLine* line = nullptr;          // owned by the port layer
    FakeTerminal* terminal = nullptr;  // owned by the screen
};

// The fake clock's time at every reset: a whole second, long past 0.
constexpr std::int64_t kStartMs = 1'700'000'000'000;
// The fake wait refuses to take the clock further than this past the start.
constexpr std::int64_t kWaitLimitMs = 24LL * 3600 * 1000;

// Puts every piece of program-wide state back as at program start (each
// folder's reset but the game's), installs the hot keys as the start-up does
// and fresh fakes of line, terminal, clock and wait, and returns them.
// The carrier is on and local_mode 0: a remote visit.
DoorFakes& door_reset();
DoorFakes& fakes();
// The installed fakes, or nullptr when the test has replaced or removed them.
FakeLine* fake_line();
FakeTerminal* fake_terminal();

// Opens main_window and status_window as the start-up does.
void open_door_windows();

// What the caller has received so far.
std::string caller_bytes();
// A screen row's text without its trailing blanks.
std::string screen_row(int row);
// Milliseconds from the reset's start: a fake-clock time for scripts.
constexpr std::int64_t at_s(double seconds) {
    return kStartMs + static_cast<std::int64_t>(seconds * 1000);
}

}  // namespace test
