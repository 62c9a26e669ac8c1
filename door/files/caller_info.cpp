#include "door/files/caller_info.hpp"

#include "door/files/config.hpp"
#include "door/files/drop_file.hpp"

CallerInfo caller_info;

namespace {

std::int32_t credit = 0;

}  // namespace

void minutes_change(std::int32_t delta, MinuteCause cause) {
    caller_info.minutes_left += delta;
    if (cause != MinuteCause::idle)
        credit += delta;
}

std::int32_t minutes_credit() {
    return credit;
}

void door_files_reset() {
    caller_info = CallerInfo{};
    game_settings = GameSettings{};
    credit = 0;
    drop_visit = DropVisit{};
}
