#include "game/play.hpp"
#  include <algorithm>
