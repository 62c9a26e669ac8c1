#pragma once
// The text a board's drop file gives the door (the caller's name and
// location), made safe to show on any terminal and to write into any file.

#include <cstddef>
#include <string>
#include <string_view>

// Turns every control byte of text[0, length) into '?': 0x00 to 0x1F and
// 0x7F, and each C1 control as UTF-8 spells it (0xC2 then 0x80 to 0x9F) into
// one '?'. A final line feed stays, as the line's end. Writes the ending zero
// and returns the new length. Every reader of a drop file passes its lines of
// text through here (its number lines stay as read: a tab before a number is
// a blank), so the name is the same in the log, the record and on both
// screens, and no control byte of the board's reaches a terminal or a file.
std::size_t drop_text_clean(char* text, std::size_t length);
// The same for a line held as a string.
void drop_text_clean(std::string& text);
// How many bytes of text fit in limit without cutting a UTF-8 character:
// a byte that starts no whole sequence counts alone.
std::size_t drop_text_fit(std::string_view text, std::size_t limit);
