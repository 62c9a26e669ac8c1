#pragma once
// What the tests of a visit look at besides the screens: the files the door
// leaves and the state of the sysop's terminal.

#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/terminal_screen.hpp"

namespace e2e {

constexpr const char* kPrompt = "Press Q to Quit, H for Help,";

// A visit whose clock moves only when the test steps it.
DoorSetup stepped();

// Started and waiting at the first prompt on both screens, which has
// charged its minute: minutes_left are shown to the sysop.
testing::AssertionResult at_first_prompt(DoorRun& run, int minutes_left = 44);

// The Corvale.Tym record for a caller and their minutes.
std::string time_record(const std::string& name, int minutes);

// The lines of a DOS text file; false in *crlf when a line ends in LF alone.
std::vector<std::string> dos_lines(const std::string& content, bool* crlf);

// What the log's last hunt entry gave or took, at price minutes a shot; a
// failure of the test when there is no entry or it had other than one shot.
int last_one_shot_hunt_credit(const std::string& log, int price);

// A log entry: "Tue Jan 01 00:00:00 1970 " and then the message.
bool is_log_entry(const std::string& line, const std::string& message);

// The settings a program could leave behind: modes and control characters.
bool same_termios(const termios& a, const termios& b);

// A text where it must stand: 1-based, as the caller's terminal counts.
struct Placed {
    int row;
    int col;
    std::string text;
    int attr;
};

// The text at a 1-based row and column of the caller's screen (or the same
// place of the local main window), each non-blank glyph in the attribute.
testing::AssertionResult text_at(const TerminalScreen& screen, int row, int col, const std::string& utf8, int attr);

}  // namespace e2e
