#pragma once
// What every way out of a visit must leave behind, whatever ended it: the
// log's lines whole, no file of the door's own left over, the sysop's
// terminal as it was found, and the dropped-line message standing alone.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"

namespace e2e {

constexpr const char* kDropped = "User dropped carrier!";

// Every line of Brakmor.Log (when there is one) ends in CR LF and is the
// separator or one whole entry the door writes; leaving tells whether
// leaving entries may be among them.
testing::AssertionResult log_lines_whole(const std::string& log, bool leaving_allowed);

// The directory holds nothing but the door's own files: no temporary one.
testing::AssertionResult only_door_files(const DoorRun& run);

// The end of a dropped line as the sysop sees it: the message on the normal
// screen, the windows gone, the terminal's settings as they were.
testing::AssertionResult dropped_line_seen(const DoorRun& run);

// An older time-change record of another caller, to be left untouched.
const std::string& older_time_record();

}  // namespace e2e
