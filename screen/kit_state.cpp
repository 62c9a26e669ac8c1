#include "screen/kit_state.hpp"

namespace screen {

KitState kit;

}  // namespace screen
