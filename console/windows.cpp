#include "console/windows.hpp"

WinHandle main_window = 0;
WinHandle status_window = 0;
