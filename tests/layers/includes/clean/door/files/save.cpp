#include "door/files/save.hpp"
#include <fstream>
#include <random>
