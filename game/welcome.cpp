#include "game/welcome.hpp"
