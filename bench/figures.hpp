#pragma once
// Each figure of the benchmark: it runs the door and its reference side by
// side and gives its rows of the table. An empty list means it could not run.

#include <chrono>
#include <string>
#include <vector>

#include "bench/results.hpp"

namespace bench {

// The reference loop built beside this benchmark.
constexpr const char* kNeverSleepingDoor = NEVER_SLEEPING_DOOR_PATH;
// The floor under a hunt's step, built beside this benchmark.
constexpr const char* kStepFloor = STEP_FLOOR_PATH;
constexpr const char* kStrace = "/usr/bin/strace";

std::vector<Row> start_figures();   // start to the welcome screen, its write calls
std::vector<Row> memory_figures();  // peak resident memory of a visit
std::vector<Row> key_figures();     // a key to the first byte of its answer
std::vector<Row> idle_figures();    // a minute at the menu prompt
std::vector<Row> crowd_figures();   // hunting visits at once beside floor programs

// Seconds between two moments, in milliseconds.
double ms_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to);
// Prints a line of progress on standard error, for the one who waits.
void progress(const std::string& what);

}  // namespace bench
