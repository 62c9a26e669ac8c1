/*
 * Runs drop_text_clean in place over a table of texts and compares each whole result, so bytes
 * that must stay are checked along with those that become a question mark.
 */
#include "door/files/drop_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CleanCase {
    const char* name;
    std::string text;
    std::string cleaned;
};

// GoogleTest finds this by argument-dependent lookup and prints the name, not the raw bytes.
void PrintTo(const CleanCase& c, std::ostream* out) {
    *out << c.name;
}

class DropTextClean : public ::testing::TestWithParam<CleanCase> {};

TEST_P(DropTextClean, LeavesNoControlByte) {
    std::string text = GetParam().text;
    drop_text_clean(text);
    EXPECT_EQ(text, GetParam().cleaned);
}

// The length 7 keeps the leading NUL in its string. Splitting a literal before "a" stops that
// letter being read as another hex digit; there C2 80 becomes one mark, so the text shrinks.
INSTANTIATE_TEST_SUITE_P(
    Texts, DropTextClean,
    ::testing::Values(
        CleanCase{"PlainTextStays", "New York, NY\n", "New York, NY\n"},
        CleanCase{"EveryC0ByteAndDelete", std::string("\0\x01\x1b\x1f \x7f~", 7), "???? ?~"},
        CleanCase{"OnlyTheFinalLineFeedStays", "a\nb\r\n", "a?b?\n"},
        CleanCase{"EachC1ControlIsOneMark", "\xc2\x80" "a\xc2\x9f\xc2\x9b", "?a??"},
        CleanCase{"OtherUtf8Stays", "\xc2\xa0\xc3\xa9\xc2\x7f", "\xc2\xa0\xc3\xa9\xc2?"},
        CleanCase{"LoneLeadBeforeTheLineEndStays", "x\xc2\n", "x\xc2\n"},
        CleanCase{"Cp437LettersStay", "\x80\x9f\xe1", "\x80\x9f\xe1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
