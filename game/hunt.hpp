#pragma once

// Plays one hunt, shows its summary and returns to the menu.
void hunt_run();
