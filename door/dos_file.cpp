#include "door/dos_file.hpp"
