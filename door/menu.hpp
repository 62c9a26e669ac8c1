#pragma once

// The main menu: a hunt, the help or the end, until the caller quits or has
// too few minutes for a hunt.
void menu_run();
// The normal end: the record, the log, the farewell, the closing notice,
// exit code 0. Does not return.
[[noreturn]] void visit_end();
