#include "door/files/minutes_handback.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/files/drop_file.hpp"
#include "tests/door/files/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A DOOR.SYS of `count` lines: line n holds "Ln" but for the ones a board
// fills with numbers; line 14 holds a password with a blank and a CR in it.
Lines door_sys(std::size_t count) {
    Lines lines;
    for (std::size_t n = 1; n <= count; ++n) lines.push_back("L" + std::to_string(n));
    lines[0] = "COM1:";
    lines[13] = "pass word\r";
    lines[17] = "2400";
    lines[18] = "40";
    if (count >= 42) lines[41] = "100";
    return lines;
}

class HandbackTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        door_files_reset();
        ::setenv("BRAKMOR_HANDBACK", "1", 1);
        fs::create_directory("node");
    }
    void TearDown() override {
        ::unsetenv("BRAKMOR_HANDBACK");
        TempDirTest::TearDown();
    }

    // Reads the drop file, then plays: minutes end at `left` after `idle`
    // of them were charged for waiting and the rest went in play.
    static void visit(const std::string& file, const std::string& bytes, std::int32_t left, std::int32_t idle) {
        write_file("node/" + file, bytes);
        drop_file_read(drop_file_path("node").c_str());
        handback_prepare();
        minutes_change(-idle, MinuteCause::idle);
        minutes_change(left - caller_info.minutes_left, MinuteCause::play);
    }
};

// The visit starts with 40 minutes; what each end leaves in the node.
struct EndCase {
    const char* name;
    std::int32_t left;
    std::int32_t idle;
    std::string moduser;   // MODUSER.DAT after a DOOR32.SYS visit
    std::string bank;      // DOOR.SYS line 42 after a DOOR.SYS visit
};

class HandbackEnd : public HandbackTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(HandbackEnd, Door32WritesTheCreditOnLineNineOfModUser) {
    write_file("node/MODUSER.DAT", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n99\r\n");  // the last caller's
    visit("DOOR32.SYS", joined(kDoor32), GetParam().left, GetParam().idle);
    EXPECT_FALSE(fs::exists("node/MODUSER.DAT")) << "removed at the start";
    ASSERT_TRUE(handback_write());
    EXPECT_EQ(read_file("node/MODUSER.DAT"), GetParam().moduser);
    EXPECT_EQ(names_in("node"), (Lines{"DOOR32.SYS", "MODUSER.DAT"}));
}

TEST_P(HandbackEnd, DoorSysGetsTheBankAndTheTimeLeftAndNothingElseChanges) {
    Lines lines = door_sys(52);
    const std::string before = joined(lines);
    visit("DOOR.SYS", before, GetParam().left, GetParam().idle);
    ASSERT_TRUE(handback_write());
    // The board's clock has charged the idle minutes: its lines get the credit.
    const std::int32_t credit = GetParam().left - (40 - GetParam().idle);
    lines[17] = std::to_string(2400 + credit * 60);
    lines[18] = std::to_string(40 + credit);
    lines[41] = GetParam().bank;
    EXPECT_EQ(read_file("node/DOOR.SYS"), joined(lines));
    EXPECT_EQ(names_in("node"), (Lines{"DOOR.SYS"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HandbackEnd,
    ::testing::Values(
        EndCase{"Won", 55, 2, "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n17\r\n", "117"},
        EndCase{"Lost", 30, 1, "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n-9\r\n", "91"},
        EndCase{"IdleOnly", 37, 3, "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n0\r\n", "100"},
        EndCase{"LostMoreThanTheBank", 0, 0, "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n-40\r\n", "60"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandbackTest, DoorSysBankNeverGoesBelowZero) {
    Lines lines = door_sys(52);
    lines[41] = "5";
    visit("DOOR.SYS", joined(lines, "\n"), 10, 0);
    ASSERT_TRUE(handback_write());
    lines[17] = "600";
    lines[18] = "10";
    lines[41] = "0";
    EXPECT_EQ(read_file("node/DOOR.SYS"), joined(lines, "\n"));
}

// Mixed line ends, no end on the last line: each line keeps its own.
TEST_F(HandbackTest, DoorSysKeepsEveryLinesOwnEnd) {
    Lines lines = door_sys(45);
    std::string before, after;
    for (std::size_t n = 1; n <= lines.size(); ++n) {
        const std::string end = n == lines.size() ? "" : n % 3 == 0 ? "\n" : "\r\n";
        before += lines[n - 1] + end;
        after += (n == 18 ? "2700" : n == 19 ? "45" : n == 42 ? "105" : lines[n - 1]) + end;
    }
    visit("DOOR.SYS", before, 45, 0);
    ASSERT_TRUE(handback_write());
    EXPECT_EQ(read_file("node/DOOR.SYS"), after);
}

TEST_F(HandbackTest, DoorSysTakesTheOriginalsMode) {
    visit("DOOR.SYS", joined(door_sys(52)), 45, 0);
    fs::permissions("node/DOOR.SYS", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(handback_write());
    EXPECT_EQ(fs::status("node/DOOR.SYS").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Nothing is written: a short DOOR.SYS has no bank, a DORINFO visit has no
// file to hand back to, and without the setting no file appears at all.
struct UntouchedCase {
    const char* name;
    const char* file;
    std::string bytes;
    const char* handback;  // BRAKMOR_HANDBACK, or nullptr for unset
};

class HandbackUntouched : public HandbackTest, public ::testing::WithParamInterface<UntouchedCase> {};

TEST_P(HandbackUntouched, LeavesTheNodeAsItWas) {
    if (GetParam().handback)
        ::setenv("BRAKMOR_HANDBACK", GetParam().handback, 1);
    else
        ::unsetenv("BRAKMOR_HANDBACK");
    write_file("node/MODUSER.DAT", "old");
    visit(GetParam().file, GetParam().bytes, 60, 0);
    EXPECT_TRUE(handback_write());
    EXPECT_EQ(read_file(std::string("node/") + GetParam().file), GetParam().bytes);
    EXPECT_EQ(read_file("node/MODUSER.DAT"), "old");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandbackUntouched,
    ::testing::Values(
        UntouchedCase{"DoorSysOf31Lines", "DOOR.SYS", joined(door_sys(31)), "1"},
        UntouchedCase{"Dorinfo", "DORINFO1.DEF", "BBS\r\nA\r\nB\r\nCOM1\r\n", "1"},
        UntouchedCase{"Door32WithoutTheSetting", "DOOR32.SYS", joined(kDoor32), nullptr},
        UntouchedCase{"Door32WithTheSettingZero", "DOOR32.SYS", joined(kDoor32), "0"},
        UntouchedCase{"DoorSysWithoutTheSetting", "DOOR.SYS", joined(door_sys(52)), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandbackTest, AFailureIsReported) {
    visit("DOOR32.SYS", joined(kDoor32), 45, 0);
    fs::create_directory("node/MODUSER.DAT");
    fs::create_directory("node/MODUSER.DAT/x");
    EXPECT_FALSE(handback_write());
}

}  // namespace
