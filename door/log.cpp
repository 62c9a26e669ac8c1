#include "door/log.hpp"
