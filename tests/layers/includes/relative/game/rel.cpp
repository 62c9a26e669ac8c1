#include "../line/port.hpp"
#include <./line/port.hpp>
#include PORT_HEADER
