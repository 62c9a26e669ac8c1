#include "line/port.hpp"
#include <termios.h>
