#include "screen/screen.hpp"
