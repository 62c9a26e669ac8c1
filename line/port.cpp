#include "line/port.hpp"
