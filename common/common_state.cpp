/*
 * Holds the state and resets it by assigning a fresh value.
 */
#include "common/common_state.hpp"

CommonState common_state;

void common_reset() {
    common_state = CommonState{};
}
