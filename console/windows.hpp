#pragma once

#include "screen/screen.hpp"

extern WinHandle main_window;    // screen rows 0-22, attribute 7
extern WinHandle status_window;  // screen rows 23-24, attribute 0x4F
