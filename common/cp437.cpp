/*
 * Maps bytes to glyphs through two tables, with printable ASCII standing for itself between them.
 * The reverse direction searches the forward mapping, so the two cannot disagree. utf8_append then
 * encodes a code point for output.
 */
#include "common/cp437.hpp"

namespace {

// 0x00-0x1F: the glyphs the PC's video memory shows for control bytes.
constexpr char32_t kControls[] =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";

// 0x80-0xFF: letters, box drawing, shades, Greek and mathematics.
constexpr char32_t kUpper[] =
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// The extra element is the literal's terminating null.
static_assert(sizeof kControls / sizeof kControls[0] == 0x20 + 1);
static_assert(sizeof kUpper / sizeof kUpper[0] == 0x80 + 1);

}  // namespace

char32_t cp437_to_unicode(std::uint8_t b) {
    if (b < 0x20)
        return kControls[b];
    if (b < 0x7F)
        return b;
    if (b == 0x7F)
        return U'⌂';
    return kUpper[b - 0x80];
}

int unicode_to_cp437(char32_t c) {
    if (c >= 0x20 && c < 0x7F)
        return static_cast<int>(c);
    // Byte 0 is left out: its blank is the space, answered above as 0x20.
    for (int b = 1; b < 256; ++b)
        if (cp437_to_unicode(static_cast<std::uint8_t>(b)) == c)
            return b;
    return -1;
}

// Six bits go in each trailing byte, the rest in the first: é, 0xE9, becomes 0xC3 0xA9.
void utf8_append(std::string& out, char32_t c) {
    auto put = [&out](unsigned v) { out.push_back(static_cast<char>(v)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}
