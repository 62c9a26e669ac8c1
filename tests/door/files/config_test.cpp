#include "door/files/config.hpp"

#include <gtest/gtest.h>

#include <array>

#include "common/system_log.hpp"
#include "tests/door/files/temp_dir.hpp"

namespace {

using Values = std::array<std::int16_t, 6>;  // minutes_per_shot, then the five gun values

Values settings() {
    const GameSettings& s = game_settings;
    return {s.minutes_per_shot, s.gun_values[0], s.gun_values[1], s.gun_values[2], s.gun_values[3],
            s.gun_values[4]};
}

class ConfigTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        game_settings = GameSettings{};
        system_log_install([](std::string_view) {});  // a missing file is no line in the machine's log
    }
    void TearDown() override {
        system_log_install({});
        TempDirTest::TearDown();
    }
};

struct ConfigCase {
    const char* name;
    std::string text;
    Values expected;
};

class ConfigFile : public ConfigTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigFile, GivesTheSettings) {
    write_file("Brakmor.Cfg", GetParam().text);
    config_read();
    EXPECT_EQ(settings(), GetParam().expected);
}

const std::string kTitles = "Brakmor settings\nby the sysop\nprices in minutes\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigFile,
    ::testing::Values(
        ConfigCase{"Standard", kTitles + "3\n10\n8\n6\n4\n2\n", {3, 10, 8, 6, 4, 2}},
        ConfigCase{"CrLf", "a\r\nb\r\nc\r\n3\r\n10\r\n8\r\n6\r\n4\r\n2\r\n", {3, 10, 8, 6, 4, 2}},
        ConfigCase{"TextAfterTheNumber", kTitles + "5 minutes\n10 for gun 4\n8\n6\n4\n2\n",
                   {5, 10, 8, 6, 4, 2}},
        ConfigCase{"LeadingBlanks", kTitles + "   3\n\t10\n \t 8\n6\n4\n2\n", {3, 10, 8, 6, 4, 2}},
        ConfigCase{"ZeroAndNegative", kTitles + "0\n-10\n+8\nnone\n4\n-2\n", {0, -10, 8, 0, 4, -2}},
        ConfigCase{"EndsAfterLine6", kTitles + "3\n10\n8\n", {3, 10, 8, 8, 8, 8}},
        ConfigCase{"LastLineWithoutEnd", kTitles + "3\n10\n8\n6\n4\n2", {3, 10, 8, 6, 4, 2}},
        ConfigCase{"LinesAfterTheNinthIgnored", kTitles + "3\n10\n8\n6\n4\n2\n99\n", {3, 10, 8, 6, 4, 2}},
        ConfigCase{"ThreeLinesRepeatTheThird", "a\nb\n7 titles\n", {7, 7, 7, 7, 7, 7}},
        ConfigCase{"TwoLines", "a\nb\n", {0, 0, 0, 0, 0, 0}},
        ConfigCase{"Empty", "", {0, 0, 0, 0, 0, 0}},
        // The 79-character read leaves the rest of a long title to the next
        // line, and every number moves down by one.
        ConfigCase{"LongTitleShiftsTheNumbers", std::string(100, 'x') + "\nb\nc\n3\n10\n8\n6\n4\n2\n",
                   {0, 3, 10, 8, 6, 4}},
        ConfigCase{"HugeTextLine", kTitles + "3\n" + std::string(100000, 'x') + "\n", {3, 0, 0, 0, 0, 0}},
        ConfigCase{"Binary",
                   std::string("\x01\xff\n\x1a\n\r\r\n", 8) + std::string("\0" "12\n", 4) +
                       "12\x7f\n\t-4\x80\n\x1a" "9\n\xff\n-\n",
                   {0, 12, -4, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, HugeLineOfDigitsNeverOverflows) {
    // 79 sevens are the first read of the line and the next piece the
    // second: each is held at the top of the 16-bit setting.
    write_file("Brakmor.Cfg", kTitles + std::string(100000, '7') + "\n");
    config_read();
    EXPECT_EQ(game_settings.minutes_per_shot, 32767);
    EXPECT_EQ(game_settings.gun_values[0], 32767);  // the next piece
}

TEST_F(ConfigTest, NameIsFoundRegardlessOfCase) {
    write_file("BRAKMOR.CFG", kTitles + "3\n10\n8\n6\n4\n2\n");
    config_read();
    EXPECT_EQ(settings(), (Values{3, 10, 8, 6, 4, 2}));
}

TEST_F(ConfigTest, FileThatCannotBeOpenedLeavesTheSettings) {
    config_read();
    EXPECT_EQ(settings(), (Values{0, 0, 0, 0, 0, 0}));
    game_settings.minutes_per_shot = 9;
    std::filesystem::create_directory("Brakmor.Cfg");
    config_read();
    EXPECT_EQ(settings(), (Values{9, 0, 0, 0, 0, 0}));
}

// A file that cannot be read is one line to the system log and the same
// entry in Brakmor.Log: which file, why, and that the visit goes on.
TEST_F(ConfigTest, FileThatCannotBeReadIsReported) {
    std::vector<std::string> lines;
    system_log_install([&lines](std::string_view line) { lines.emplace_back(line); });
    config_read();
    std::filesystem::create_directory("brakmor.cfg");
    config_read();
    system_log_install({});
    const std::string dir = std::filesystem::current_path().string();
    const std::string goes_on = "; the visit goes on with every value 0, shots free";
    ASSERT_EQ(lines, (std::vector<std::string>{
                         "cannot read the settings " + dir + "/Brakmor.Cfg: No such file or directory" + goes_on,
                         "cannot read the settings " + dir + "/brakmor.cfg: not a regular file" + goes_on}));
    const std::string log = read_file("Brakmor.Log");
    EXPECT_NE(log.find(" " + lines[0] + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" " + lines[1] + "\r\n"), std::string::npos) << log;
}

}  // namespace
