/*
 * Keeps the minutes balance and, beside it, a credit that leaves idle time out.
 */
#include "door/files/caller_info.hpp"

#include "door/files/files_state.hpp"

void minutes_change(std::int32_t delta, MinuteCause cause) {
    caller_info.minutes_left += delta;
    if (cause != MinuteCause::idle)
        door_files_state.credit += delta;
}

std::int32_t minutes_credit() {
    return door_files_state.credit;
}
