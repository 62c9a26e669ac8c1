#pragma once

// Plays one hunt, shows its summary and returns to the menu.
void hunt_run();
// Puts the game's program-wide state (game/game_state.hpp: the hunt's tables
// and tally, the random state) back as at program start.
void game_reset();
