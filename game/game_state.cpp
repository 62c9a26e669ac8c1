/*
 * Defines the hunt's two globals and resets both by assigning fresh defaults.
 */
#include "game/game_state.hpp"

#include "game/hunt.hpp"
#include "game/scoring.hpp"

HuntTally hunt_tally;
GameState game_state;

void game_reset() {
    hunt_tally = HuntTally{};
    game_state = GameState{};
}
