#include "console/wait.hpp"
