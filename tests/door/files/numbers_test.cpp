// Numbers past the width of the field they go to, in every file the door
// reads or rewrites: each is held at the end of the range, never wrapped.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "door/files/caller_info.hpp"
#include "door/files/config.hpp"
#include "door/files/drop_file.hpp"
#include "door/files/minutes_handback.hpp"
#include "tests/door/files/temp_dir.hpp"

namespace {

using Lines = std::vector<std::string>;

// door_sys and door_sys_handback read the same file; the first checks the value taken in, the
// second the line as written back.
enum class Where { config, door32, door_sys, door_sys_handback };

struct NumberCase {
    const char* name;
    Where where;
    std::size_t line;  // numbered from 1
    std::string text;
    // Stays 0 in the cases that only read.
    std::int32_t credit;  // the visit's credit before a hand-back
    std::string expected;
};

const Lines kConfig = {"title", "sysop", "prices", "3", "10", "8", "6", "4", "2"};

Lines door_sys() {
    Lines lines(52, "0");
    lines[0] = "COM1:";
    lines[17] = "2400";
    lines[18] = "40";
    lines[41] = "100";
    return lines;
}

// The value the case's line gives, as text.
std::string field_of(Where where, std::size_t line) {
    if (where == Where::config)
        return std::to_string(line == 4 ? game_settings.minutes_per_shot : game_settings.gun_values[line - 5]);
    switch (line) {
    case 1: return std::to_string(caller_info.com_port);
    case 2: return std::to_string(where == Where::door32 ? drop_visit.comm_handle : caller_info.baud_rate);
    case 3: return std::to_string(caller_info.baud_rate);
    case 8: case 15: return std::to_string(caller_info.security_level);
    default: return std::to_string(caller_info.minutes_left);
    }
}

class NumberPastItsWidth : public TempDirTest, public ::testing::WithParamInterface<NumberCase> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The values read are globals, so each case starts with a reset to keep out what an
        // earlier one in the same process left.
        door_files_reset();
        ::setenv("BRAKMOR_HANDBACK", "1", 1);
    }
    void TearDown() override {
        ::unsetenv("BRAKMOR_HANDBACK");
        TempDirTest::TearDown();
    }
};

// Puts one out-of-range number into an otherwise ordinary file and reads it. Config and plain drop
// file cases compare the value in memory; hand-back cases go on to add the credit, rewrite the
// file and compare the same line there.
TEST_P(NumberPastItsWidth, IsHeldAtTheEndOfTheRange) {
    const NumberCase& c = GetParam();
    if (c.where == Where::config) {
        write_file("Brakmor.Cfg", joined(with_line(kConfig, c.line, c.text)));
        config_read();
        EXPECT_EQ(field_of(c.where, c.line), c.expected);
        return;
    }
    const char* file = c.where == Where::door32 ? "DOOR32.SYS" : "DOOR.SYS";
    write_file(file, joined(with_line(c.where == Where::door32 ? kDoor32 : door_sys(), c.line, c.text)));
    drop_file_read(file);
    if (c.where != Where::door_sys_handback) {
        EXPECT_EQ(field_of(c.where, c.line), c.expected);
        return;
    }
    minutes_change(c.credit, MinuteCause::play);
    ASSERT_TRUE(handback_write());
    std::string rewritten = read_file(file);
    for (std::size_t line = 1; line < c.line; ++line) rewritten.erase(0, rewritten.find('\n') + 1);
    EXPECT_EQ(rewritten.substr(0, rewritten.find('\r')), c.expected);
}

// Too many digits even for 64 bits, so the conversion itself overflows.
const std::string kHuge = "99999999999999999999999999";

// Several numbers are picked to look valid if cut to 32 bits: 4294967298 would become a price of
// 2, 4294967299 handle 3, and 4294967296 comm type 0, a local run. In the hand-back cases a bank
// of 5000000000 is first held at 2147483647, and the credit of -3 then gives 2147483644. Seconds
// change by 60 for each minute: 5999940 and a credit of 3 give 6000120. Minutes of 99999 go back
// as 100002, so the hand-back does not start from the 32767 held in memory.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberPastItsWidth,
    ::testing::Values(
        NumberCase{"ConfigPriceAbove16Bits", Where::config, 4, "40000", 0, "32767"},
        NumberCase{"ConfigPriceOfManyDigits", Where::config, 4, kHuge, 0, "32767"},
        NumberCase{"ConfigPricePast32Bits", Where::config, 4, "4294967298", 0, "32767"},
        NumberCase{"ConfigGunBelow16Bits", Where::config, 5, "-40000", 0, "-32768"},
        NumberCase{"Door32HugeCommTypeIsNoLocalRun", Where::door32, 1, "4294967296", 0, "1"},
        NumberCase{"Door32HandlePast32BitsIsNoDescriptor", Where::door32, 2, "4294967299", 0, "-1"},
        NumberCase{"Door32HandlePastTheRangeIsNoDescriptor", Where::door32, 2, "2147483648", 0, "-1"},
        NumberCase{"Door32NegativeHandleIsNoDescriptor", Where::door32, 2, "-5", 0, "-1"},
        NumberCase{"Door32SpeedPast32Bits", Where::door32, 3, "5000000000", 0, "2147483647"},
        NumberCase{"Door32LevelAbove16Bits", Where::door32, 8, "40000", 0, "32767"},
        NumberCase{"Door32MinutesPast32Bits", Where::door32, 9, "4294967296", 0, "32767"},
        NumberCase{"DoorSysSpeedPast32Bits", Where::door_sys, 2, kHuge, 0, "2147483647"},
        NumberCase{"DoorSysLevelBelow16Bits", Where::door_sys, 15, "-70000", 0, "-32768"},
        NumberCase{"DoorSysUnlimitedMinutesHeldTo16Bits", Where::door_sys, 19, "99999", 0, "32767"},
        NumberCase{"BankAtTheTopStaysThere", Where::door_sys_handback, 42, "2147483647", 3, "2147483647"},
        NumberCase{"BankPast32BitsIsHeldFirst", Where::door_sys_handback, 42, "5000000000", -3, "2147483644"},
        NumberCase{"BankNeverBelowZero", Where::door_sys_handback, 42, "-2147483648", -3, "0"},
        NumberCase{"UnlimitedMinutesKeepTheirOwnNumber", Where::door_sys_handback, 19, "99999", 3, "100002"},
        NumberCase{"UnlimitedSecondsKeepTheirOwnNumber", Where::door_sys_handback, 18, "5999940", 3, "6000120"},
        NumberCase{"SecondsHeldAtTheTop", Where::door_sys_handback, 18, "2147483000", 100, "2147483647"},
        NumberCase{"MinutesHeldAtTheBottom", Where::door_sys_handback, 19, "-2147483648", -1, "-2147483648"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
