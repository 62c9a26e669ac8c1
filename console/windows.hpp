#pragma once
// The two windows of a visit and their layout.

#include "screen/colours.hpp"
#include "screen/screen.hpp"

extern WinHandle main_window;    // screen rows 0-22, in kMainAttr
extern WinHandle status_window;  // screen rows 23-24, in kStatusAttr

// Light grey on black (7), and bright white on red (0x4F).
constexpr TextAttr kMainAttr = text_attr(Colour::white, Background::black, Bold::off);
constexpr TextAttr kStatusAttr = text_attr(Colour::white, Background::red, Bold::on);

// Opens main_window and then status_window as the start-up lays them out,
// and makes main_window active. Returns false when either cannot be opened.
bool door_windows_open();
// Prints text in main_window with no abort keys, as the visit's own texts go.
void main_print(const char* text);
// Clears the caller's screen and the main window, and makes it active. The
// caller's cursor goes home too: xterm-style terminals clear without moving it.
void clear_both_screens();
