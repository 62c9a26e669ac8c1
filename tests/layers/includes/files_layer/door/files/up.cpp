#include "game/play.hpp"
#include <sys/stat.h>
