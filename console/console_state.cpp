/*
 * Holds the globals that the console's input, output and chat share, and resets them together.
 */
#include "console/console_state.hpp"

#include "console/caller_line.hpp"
#include "console/door_input.hpp"
#include "console/windows.hpp"

bool local_mode = false;
std::optional<std::int32_t> last_minute_tick;
WinHandle main_window = 0;
WinHandle status_window = 0;
ConsoleState console_state;

void console_reset() {
    local_mode = false;
    last_minute_tick.reset();
    main_window = 0;
    status_window = 0;
    // Destroys the old tick_waiter; handlers must be installed again afterwards.
    console_state = ConsoleState{};
}
