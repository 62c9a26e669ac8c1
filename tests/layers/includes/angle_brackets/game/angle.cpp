#include <line/port.hpp>
#include <console/output.hpp>
