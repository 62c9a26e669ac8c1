/*
 * Checks the two helpers that change a C string in place: one sets the case of each word, the
 * other drops the blanks in front and keeps those behind.
 */
#include "common/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextServices, ProperCase) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Space, hyphen, slash, underscore and dot start a new word; the apostrophe does not. Bytes
    // above 0x7F keep their value and start no word, so the T after 0xE9 is lowered.
    constexpr Case cases[] = {
        {"NEW YORK, NY", "New York, Ny"},
        {"o'neil-smith/jr_x", "O'neil-Smith/Jr_X"},
        {"a.b.c", "A.B.C"},
        {"\xE9T\xC9", "\xE9t\xC9"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        text_proper_case(text.data());
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(TextServices, TrimLeft) {
    char text[] = "   a_b_c ";
    text_trim_left(text);
    EXPECT_STREQ(text, "a_b_c ");
    char blanks[] = "   ";
    text_trim_left(blanks);
    EXPECT_STREQ(blanks, "");
}

}  // namespace
