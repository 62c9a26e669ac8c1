#pragma once
// The two windows of a visit and their layout.

#include "screen/screen.hpp"

extern WinHandle main_window;    // screen rows 0-22, attribute 7
extern WinHandle status_window;  // screen rows 23-24, attribute 0x4F

// Opens main_window and then status_window as the start-up lays them out,
// and makes main_window active. Returns false when either cannot be opened.
bool door_windows_open();
