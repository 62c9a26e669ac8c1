#pragma once

#include <cstdint>

#include "screen/screen.hpp"

// Sends an ANSI screen file to the caller and renders it in window.
std::uint16_t door_show_file(const char* path, WinHandle window);
