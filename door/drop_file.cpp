#include "door/drop_file.hpp"
