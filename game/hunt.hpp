#pragma once

// Plays one hunt, shows its summary and returns to the menu.
void hunt_run();
// Puts the game's program-wide state (the hunt's tables and tally) back as
// at program start.
void game_reset();
