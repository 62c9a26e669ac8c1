#include "door/config.hpp"
