#pragma once
// The status bar on the bottom two rows, and the end of a visit whose caller
// has gone.

// The status bar's views; any other number shows the caller's particulars.
enum class StatusView : int { caller = 1, program = 2, key_help = 3 };

// Redraws the status window in view, leaving the active window as it was;
// the result of making that window active again, -1 with no status window.
int status_bar_show(StatusView view);
// Ends the visit as a dropped line: every window closed, exit code 2; or,
// once carrier_lost_ends_normally has been called, as a normal end.
[[noreturn]] void carrier_lost();
// From now on the records of a normal end are written, so a lost carrier is
// no dropped line: carrier_lost calls closing (the sysop's closing notice)
// and ends with exit code 0, as the normal end does.
void carrier_lost_ends_normally(void (*closing)());
