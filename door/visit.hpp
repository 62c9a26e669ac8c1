#pragma once

// One visit from the board's call to its return; the program's exit code.
int visit_main(int argc, char** argv);
