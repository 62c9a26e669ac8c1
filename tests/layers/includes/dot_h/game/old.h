#pragma once
#include "line/port.hpp"
