/*
 * Holds the files layer's globals and resets them by assigning default-constructed values, so a
 * new global needs its own line there.
 */
#include "door/files/files_state.hpp"

#include "door/files/caller_info.hpp"
#include "door/files/config.hpp"
#include "door/files/drop_file.hpp"

CallerInfo caller_info;
GameSettings game_settings;
DropVisit drop_visit;
DoorFilesState door_files_state;

void door_files_reset() {
    caller_info = CallerInfo{};
    game_settings = GameSettings{};
    drop_visit = DropVisit{};
    door_files_state = DoorFilesState{};
}
