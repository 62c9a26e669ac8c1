#pragma once
// A caller who hunts by reading its own screen: it picks an animal, learns
// its speed from its first step, and fires the gun it will walk over so
// that the shot, climbing a row a second, meets it there. The door's clock
// is stepped (DoorSetup::stepped_clock): the hunt makes a step when the
// hunter says, so no aim races the second.

#include <gtest/gtest.h>

#include <vector>

#include "tests/e2e/door_run.hpp"

namespace e2e {

// An animal as the caller sees it: the upper line of its sprite, 1-based.
struct SeenAnimal {
    int row;
    int col;
    int direction;  // 1 "__O" walking right, -1 "O__" walking left
    bool operator==(const SeenAnimal&) const = default;
};

// Every sprite in the open field (rows 6 to 19, columns 11 to 70).
std::vector<SeenAnimal> animals_on(const TerminalScreen& caller);

struct Hit {
    int gun;        // 4 to 8
    int direction;  // of the animal hit
    int award;      // minutes the gun pays for that direction
};

// Gun values of the standard configuration, guns 4 to 8.
constexpr int kGunValues[5] = {10, 8, 6, 4, 2};
constexpr int kPricePerShot = 3;

// Starts a hunt from the menu and hits one animal with one shot. A hunt
// without an animal that a shot can reach cleanly is forfeited and another
// started, up to a few times. The hunt is still on when this returns.
testing::AssertionResult hunt_and_hit(DoorRun& run, Hit* hit);

// Takes the caller from a summary back to the menu. A key typed before the
// summary came (an F racing the hunt's own end) may already have left it.
testing::AssertionResult leave_summary(DoorRun& run);

// Steps the hunt up to its summary, at most max_steps times, and checks the
// summary's six numbers.
testing::AssertionResult summary_shows(DoorRun& run, int hits, int shots, int won, int max_steps);

// The minutes the sysop's status bar shows, -9999 when it shows none.
int time_left(const DoorRun& run);

}  // namespace e2e
