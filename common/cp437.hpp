#pragma once
// Code page 437, the PC's character set, and its Unicode equivalents.

#include <cstdint>
#include <string>

// The glyph the PC shows for byte b (0x00 shows as a blank).
char32_t cp437_to_unicode(std::uint8_t b);
// The byte that shows code point c, or -1 when code page 437 has none.
int unicode_to_cp437(char32_t c);
// Append code point c to out as UTF-8.
void utf8_append(std::string& out, char32_t c);
