#pragma once
// Input from both keyboards, the idle-minute countdown and the hot keys.

#include <cstdint>
#include <optional>

#include "screen/screen.hpp"

// The monotonic clock's second at which the last idle minute was charged;
// empty until the first charge, which the first prompt makes at once.
extern std::optional<std::int32_t> last_minute_tick;

// One poll of both keyboards: the caller's byte, else a local key through
// the hot keys (0 for one acted on), else 0; ends the visit without carrier.
std::uint16_t door_poll_key();
// How door_input stores and echoes what is typed: as typed, upper or lower
// case, proper case for the whole text, or stored as typed and echoed as '#'.
enum class InputMode : int { as_typed = 0, upper = 1, lower = 2, proper = 3, hidden = 4 };

// Reads a line of at most max_length characters into buffer, echoed in
// window and to the caller, until Enter; charges idle minutes meanwhile and
// serves the hot keys. Returns 0.
int door_input(char* buffer, std::uint16_t max_length, InputMode mode, WinHandle window);
// door_input for a prompt that running out of time closes: false, with what
// was typed so far in buffer, when an idle minute charged after the prompt's
// first wait leaves minutes_left below fewest_minutes. A charge before that
// wait (the first prompt's, at once) or the sysop's Down key closes nothing.
bool door_input_or_closed(char* buffer, std::uint16_t max_length, InputMode mode, WinHandle window,
                          std::int32_t fewest_minutes);
// One check of the idle-minute rule: a minute off when none has been charged
// yet or more than 60 seconds have passed since last_minute_tick. Returns
// true when a minute was taken.
bool minute_due_charge();
