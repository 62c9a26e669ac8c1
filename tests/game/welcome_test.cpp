/*
 * Pins the welcome screen down to its bytes. expected_picture builds the stream the caller should
 * get from the kWoods table and cp437, and the tests compare it with what welcome_screen_show
 * sends. Others check the cells of the local screen model and the price line in row 4. The last
 * concern is the screen file: it must be gone from the current directory afterwards, and the
 * program must end if it cannot be made.
 */
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "door/files/caller_info.hpp"
#include "door/files/config.hpp"
#include "common/program_end.hpp"
#include "game/welcome.hpp"
#include "screen/screen.hpp"
#include "screen/screen_model.hpp"
#include "tests/game/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// The woods as they are drawn, rows 6 to 19, left and right.
const char* const kWoods[14][2] = {
    {"░▒▓█░█▓▒░", "▓█▓░▒▓█▒░"}, {"░▒▓█▒▓█▒█", "░▒██▓░▒░▓"}, {"▒▒▓▒█▓▓▒▒", "▒█▒▓█▓█▒░"},
    {"░█▒▓░█▓█░", "▒▓░▒▓█▓▓░"}, {"░▒▓█▓▒▓█░", "█▒▓█▓█▒▓░"}, {"█▓▒░█░▒█▓", "░▓█▓▒░▓▓█"},
    {"░░▒▓██▓▒█", "▒▒█▓░▒█▒▓"}, {"░▒█▒░▒░▓▓", "░▒▓█░▒▓▓▒"}, {"░█▒▒░▓██▒", "▒░▒░▓█▒▒█"},
    {"▒█▓░▒▓▒█░", "█▒▓█░▓█▓█"}, {"█▒░▒▓▒▓▒█", "░▓░▒░█░▓░"}, {"▓▒█░▒█░▓░", "▒▓█▒▓█▓█▒"},
    {"▒▓░░▒▓█▓▒", "█▓░░▒▓█▓▒"}, {"▒▓░▓▓▒░▓█", "░▒█▒░▓▒▒▓"},
};

// The four shades, UTF-8 to code page 437.
std::string cp437(const std::string& utf8) {
    const std::pair<const char*, char> shades[] = {
        {"░", '\xb0'}, {"▒", '\xb1'}, {"▓", '\xb2'}, {"█", '\xdb'}};
    std::string bytes;
    // Each shade takes three bytes in UTF-8, hence the step of 3. The input must hold nothing but
    // the four shades, because other characters add no byte or upset the step.
    for (std::size_t i = 0; i < utf8.size(); i += 3)
        for (const auto& [glyph, byte] : shades)
            if (utf8.compare(i, 3, glyph) == 0)
                bytes += byte;
    return bytes;
}

// The picture as the caller receives it: each line feed of the file as CR LF.
std::string expected_picture() {
    // ESC[nC moves the cursor right without writing, so these gaps are not sent as blanks. Two
    // empty lines follow the heading; the second is row 4, which the price line fills later.
    std::string rows =
        "\x1b[4C\x1b[0;1;32;40mWelcome to \x1b[33mBrakmor v1.0\x1b[32m"
        " - a shooting gallery by \x1b[36mthe Brakmor team\x1b[32m,\r\n"
        "\x1b[6Cbrought to you by \x1b[35mZentholm Software\x1b[32m.\r\n"
        "\r\n\r\n";
    rows += " \x1b[37m" + std::string(78, '\xcd') + "\r\n";
    // The left woods fill columns 2 to 10. The cursor then stands at 11, moves 60 to 71, and the
    // right woods fill 71 to 79; the local screen test reads them at offsets 1 and 70.
    for (const auto& woods : kWoods)
        rows += "\x1b[32m\x1b[1C" + cp437(woods[0]) + "\x1b[60C" + cp437(woods[1]) + "\x1b[40m\r\n";
    rows += " \x1b[1;37m" + std::string(78, '\xcd') + "\r\n";
    // The carets land in columns 20, 30, 40, 50 and 60, one column written and nine skipped each
    // time. In the next row the first < stands at 19, which puts the digit under its caret.
    rows += "\x1b[19C\x1b[31m^\x1b[9C^\x1b[9C^\x1b[9C^\x1b[9C^\r\n";
    rows += "\x1b[18C\x1b[34m<\x1b[35m4\x1b[34m>\x1b[7C<\x1b[35m5\x1b[34m>\x1b[7C<\x1b[35m6\x1b[34m>"
            "\x1b[7C<\x1b[35m7\x1b[34m>\x1b[7C<\x1b[35m8\x1b[34m>\r\n";
    rows += "\x1b[8C\x1b[36mType the number of the gun to fire.  Press \x1b[31mF\x1b[36m to forfit the hunt.";
    return rows;
}

std::vector<std::string> directory_entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
        names.push_back(entry.path().filename().string());
    return names;
}

using WelcomeTest = test::GameTest;

TEST_F(WelcomeTest, CallerReceivesThePictureByteForByte) {
    welcome_screen_show();
    const std::string sent = test::caller_bytes();
    const std::string picture = expected_picture();
    ASSERT_GE(sent.size(), picture.size());
    // Just the start is compared, because the price line is sent after the picture.
    EXPECT_EQ(sent.substr(0, picture.size()), picture);
    // The first row of woods in raw bytes, so that cp437 and the table are checked against
    // something written out by hand.
    EXPECT_NE(picture.find("\x1b[32m\x1b[1C\xb0\xb1\xb2\xdb\xb0\xdb\xb2\xb1\xb0\x1b[60C"
                           "\xb2\xdb\xb2\xb0\xb1\xb2\xdb\xb1\xb0\x1b[40m\r\n"),
              std::string::npos);
}

TEST_F(WelcomeTest, WoodsStandOnTheLocalScreenInBrightGreen) {
    welcome_screen_show();
    for (int i = 0; i < 14; ++i) {
        const std::string row = screen::row_text(5 + i);
        EXPECT_EQ(row.substr(1, 9), cp437(kWoods[i][0])) << "row " << 6 + i;
        EXPECT_EQ(row.substr(70, 9), cp437(kWoods[i][1])) << "row " << 6 + i;
    }
    EXPECT_EQ(screen::cell_at(5, 1).attr, 10);
    EXPECT_EQ(screen::row_text(4).substr(1, 78), std::string(78, '\xcd'));
}

TEST_F(WelcomeTest, ScreenFileIsGoneAfterwards) {
    welcome_screen_show();
    for (const std::string& name : directory_entries())
        EXPECT_EQ(name.find("Brakmor-"), std::string::npos) << name;
}

struct PriceRow {
    int price;
    const char* row;  // from column 12
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter with it in failure
// messages, in place of the struct's raw bytes.
void PrintTo(const PriceRow& c, std::ostream* os) {
    *os << "price " << c.price;
}

class WelcomePrice : public test::GameTest, public ::testing::WithParamInterface<PriceRow> {};

TEST_P(WelcomePrice, RowFourPutsTheMinutesInColumn67) {
    game_settings.minutes_per_shot = static_cast<std::int16_t>(GetParam().price);
    caller_info.minutes_left = 42;
    welcome_screen_show();
    const std::string expected = std::string(11, ' ') + GetParam().row;
    EXPECT_EQ(screen::row_text(3).substr(0, expected.size()), expected);
    EXPECT_EQ(test::CallerTerminal(test::caller_bytes()).row(4).substr(0, expected.size()), expected);
    EXPECT_EQ(screen::cell_at(3, 11).attr, 13);  // bright magenta
    EXPECT_EQ(screen::cell_at(3, 30).attr, 9);   // the price, bright blue
    EXPECT_EQ(screen::cell_at(3, 66).attr, 9);
}

// The gaps shrink as the price grows, to hold 42 in column 67. A price of 5 leaves two blanks
// after the full stop and 10 leaves one; at 100 the label moves right by one column and takes up
// the blank before 42.
INSTANTIATE_TEST_SUITE_P(
    Prices, WelcomePrice,
    ::testing::Values(
        PriceRow{5, "Each shot is worth 5 minutes.  Your minutes remaining: 42"},
        PriceRow{10, "Each shot is worth 10 minutes. Your minutes remaining: 42"},
        PriceRow{100, "Each shot is worth 100 minutes. Your minutes remaining:42"}),
    [](const auto& info) { return "Price" + std::to_string(info.param.price); });

// A current directory that no longer exists: no file can be made there,
// not even by root.
TEST_F(WelcomeTest, NoScreenFileEndsTheProgram) {
    const fs::path gone = fs::current_path() / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);
    try {
        welcome_screen_show();
        // A normal return has to be failed by hand, since the checks of code and message run only
        // in the handler.
        ADD_FAILURE() << "welcome_screen_show returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.code, 2);
        EXPECT_EQ(end.message, "Couldn't display the screen!\n");
    }
    EXPECT_TRUE(test::caller_bytes().empty());
    EXPECT_EQ(win_handle(), 0);
}

}  // namespace
