#include "console/output.hpp"
#include "door/files/save.hpp"
#include <vector>
#include <cstdio>
#include <string_view>
