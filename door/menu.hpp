#pragma once

// The main menu: a hunt, the help or the end, until the caller quits or has
// too few minutes for a hunt.
void menu_run();
