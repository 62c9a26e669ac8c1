#pragma once
// The files layer's program-wide state, all of it: caller_info, game_settings
// and drop_visit (declared with their types) are defined with it, and
// door_files_reset (caller_info.hpp) puts all of it back as at program start.

#include <cstdint>

#include "common/reset_atomic.hpp"

struct DoorFilesState {
    std::int32_t credit = 0;  // minutes_credit
    bool handback_blocked = false;  // an old MODUSER.DAT stayed: nothing is handed back
    // What makes each temporary file's name new: a number drawn at first use
    // (0 until then) and a count of the names made.
    unsigned temp_name_seed = 0;
    ResetAtomic<unsigned> temp_name_counter;
};

extern DoorFilesState door_files_state;
