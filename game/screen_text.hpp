#pragma once
// Output into the field of the game screen: every text goes to main_window
// with no abort keys, at 1-based screen rows and columns.

// Moves the cursor to (row, col) and prints text there.
void field_text_at(int row, int col, const char* text);
// A number in a printf format that takes one int, at the cursor.
void field_number(const char* format, int value);
// Prints value as "%d" at (row, col).
void field_number_at(int row, int col, int value);
// Writes width blanks from (row, col) in the current colour.
void field_blank(int row, int col, int width);
// Waits for one key, echoed black on black and not looked at.
void field_key_wait();
