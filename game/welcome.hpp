#pragma once

// Paints the game screen on both screens; ends the program with exit code 2
// when its screen file cannot be created.
void welcome_screen_show();
