/*
 * Checks the conversion between code page 437 bytes and Unicode in both directions, and the UTF-8
 * encoder beside it. A table of known pairs fixes single glyphs, and a round trip over the byte
 * values shows that no two of them, NUL aside, share a glyph.
 */
#include "common/cp437.hpp"

#include <gtest/gtest.h>

namespace {

struct GlyphCase {
    std::uint8_t byte;
    char32_t glyph;
};

constexpr GlyphCase kGlyphs[] = {
    {0x01, U'☺'}, {0x03, U'♥'}, {0x1F, U'▼'}, {0x20, U' '},  {0x41, U'A'},
    {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'},  {0xA8, U'¿'},
    {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'}, {0xB3, U'│'},  {0xC4, U'─'},
    {0xC9, U'╔'}, {0xCD, U'═'}, {0xDA, U'┌'}, {0xDB, U'█'},  {0xDF, U'▀'},
    {0xE0, U'α'}, {0xE1, U'ß'}, {0xEF, U'∩'}, {0xFE, U'■'},  {0xFF, U'\u00A0'},
};

TEST(Cp437, KnownGlyphsBothWays) {
    for (const GlyphCase& c : kGlyphs) {
        EXPECT_EQ(cp437_to_unicode(c.byte), c.glyph) << int(c.byte);
        EXPECT_EQ(unicode_to_cp437(c.glyph), c.byte) << int(c.byte);
    }
}

TEST(Cp437, EveryByteButNulRoundTripsAndNulIsBlank) {
    EXPECT_EQ(cp437_to_unicode(0), U' ');
    // Starts at 1 because byte 0 turns into a blank, and a blank turns back into 0x20.
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(std::uint8_t(b))), b) << b;
}

TEST(Cp437, CodePointsOutsideThePageHaveNoByte) {
    EXPECT_EQ(unicode_to_cp437(U'€'), -1);
    EXPECT_EQ(unicode_to_cp437(U'\u00C0'), -1);
    EXPECT_EQ(unicode_to_cp437(0x1F600), -1);
}

TEST(Cp437, Utf8EncodingOfEachLength) {
    std::string out;
    utf8_append(out, U'A');
    utf8_append(out, U'Ç');
    utf8_append(out, U'═');
    utf8_append(out, 0x1F600);
    // One, two, three and four bytes in turn, each appended after the last.
    EXPECT_EQ(out, "A\xC3\x87\xE2\x95\x90\xF0\x9F\x98\x80");
}

}  // namespace
