// The hand-back's corners: a DOOR.SYS that is a link, an old MODUSER.DAT that
// will not go, the leftovers of a rewrite cut short, and a DOS end-of-file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/system_log.hpp"
#include "door/files/drop_file.hpp"
#include "door/files/minutes_handback.hpp"
#include "tests/door/files/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A DOOR.SYS of count lines with 40 minutes (2400 seconds) and a bank of 100.
Lines door_sys(std::size_t count) {
    Lines lines(count, "0");
    lines[0] = "COM1:";
    lines[17] = "2400";
    lines[18] = "40";
    if (count >= 42) lines[41] = "100";
    return lines;
}

// The same after a visit that gave 5 minutes.
Lines door_sys_after(std::size_t count) {
    Lines lines = door_sys(count);
    lines[17] = "2700";
    lines[18] = "45";
    lines[41] = "105";
    return lines;
}

class HandbackCorner : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        door_files_reset();
        ::setenv("BRAKMOR_HANDBACK", "1", 1);
        system_log_install([this](std::string_view line) { system_lines_.emplace_back(line); });
        fs::create_directory("node");
    }
    void TearDown() override {
        system_log_install({});
        ::unsetenv("BRAKMOR_HANDBACK");
        TempDirTest::TearDown();
    }

    // Reads the drop file as the start-up does; the visit then gives 5 minutes.
    void start(const std::string& file) {
        drop_file_read(("node/" + file).c_str());
        handback_prepare();
        minutes_change(5, MinuteCause::play);
    }

    // The one notice the visit gave, in the system log and in Brakmor.Log alike.
    void expect_one_notice(const std::string& words) {
        ASSERT_EQ(system_lines_.size(), 1u);
        EXPECT_NE(system_lines_[0].find(words), std::string::npos) << system_lines_[0];
        EXPECT_NE(system_lines_[0].find(fs::current_path().string() + "/node/"), std::string::npos)
            << "the full path: " << system_lines_[0];
        EXPECT_NE(read_file("Brakmor.Log").find(system_lines_[0] + "\r\n"), std::string::npos);
    }

    std::vector<std::string> system_lines_;
};

TEST_F(HandbackCorner, ADoorSysThatIsALinkIsNeitherFollowedNorReplaced) {
    const std::string target = joined(door_sys(52));
    write_file("elsewhere.sys", target);
    fs::create_symlink("../elsewhere.sys", "node/DOOR.SYS");
    start("DOOR.SYS");
    EXPECT_FALSE(handback_write());
    EXPECT_TRUE(fs::is_symlink("node/DOOR.SYS"));
    EXPECT_EQ(read_file("elsewhere.sys"), target);
    EXPECT_EQ(names_in("node"), (Lines{"DOOR.SYS"}));
    expect_one_notice("symbolic link");
}

// A DOOR32.SYS left by an earlier visit beside this visit's DOOR.SYS: the
// hand-back goes to the file read, and MODUSER.DAT is not this visit's.
TEST_F(HandbackCorner, TheHandBackGoesByTheFileRead) {
    write_file("node/DOOR32.SYS", joined(kDoor32));
    write_file("node/MODUSER.DAT", "old");
    set_modified("node/DOOR32.SYS", 0);
    set_modified("node/MODUSER.DAT", 0);
    write_file("node/DOOR.SYS", joined(door_sys(52)));
    set_modified("node/DOOR.SYS", 60);
    drop_file_read(drop_file_path("node").c_str());
    handback_prepare();
    minutes_change(5, MinuteCause::play);
    ASSERT_TRUE(handback_write());
    EXPECT_EQ(read_file("node/DOOR.SYS"), joined(door_sys_after(52)));
    EXPECT_EQ(read_file("node/MODUSER.DAT"), "old");
    EXPECT_EQ(read_file("node/DOOR32.SYS"), joined(kDoor32));
}

// A MODUSER.DAT that cannot be removed (a directory in its place, with
// something in it) nor emptied: nothing is handed back, and the log says why.
TEST_F(HandbackCorner, AnOldModUserThatStaysBlocksTheHandBack) {
    write_file("node/DOOR32.SYS", joined(kDoor32));
    fs::create_directories("node/MODUSER.DAT/kept");
    start("DOOR32.SYS");
    expect_one_notice("neither removed nor emptied");
    EXPECT_FALSE(handback_write());
    EXPECT_TRUE(fs::is_directory("node/MODUSER.DAT/kept"));
    EXPECT_EQ(names_in("node"), (Lines{"DOOR32.SYS", "MODUSER.DAT"}));
}

// Sets or clears the append-only flag of a directory: its entries can then
// be neither removed nor renamed over, while its files can still be written.
bool append_only_set(const std::string& dir, bool on) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

TEST_F(HandbackCorner, AnOldModUserThatCannotBeRemovedIsEmptied) {
    write_file("node/DOOR32.SYS", joined(kDoor32));
    write_file("node/MODUSER.DAT", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n99\r\n");
    if (!append_only_set("node", true))
        GTEST_SKIP() << "this file system or user cannot make a directory append-only";
    start("DOOR32.SYS");
    const std::string moduser = read_file("node/MODUSER.DAT");
    const bool rewritten = handback_write();
    append_only_set("node", false);
    EXPECT_EQ(moduser, "") << "the earlier caller's credit is gone";
    EXPECT_TRUE(system_lines_.empty());
    EXPECT_FALSE(rewritten) << "the directory takes no rename";
}

TEST_F(HandbackCorner, LeftoversOfAnInterruptedRewriteGoAtTheStart) {
    ::unsetenv("BRAKMOR_HANDBACK");
    write_file("node/DOOR.SYS", joined(door_sys(52)));
    for (const char* name : {"DOOR.SYS.new-123-456-0-0", "door.sys.NEW-9", "MODUSER.DAT.new-1-2-3-4",
                             "DOOR.SYS.newer", "DOOR.SYS.new-", "notes.txt"})
        write_file(std::string("node/") + name, "SECRET PASSWORD\r\n");
    start("DOOR.SYS");
    EXPECT_EQ(names_in("node"), (Lines{"DOOR.SYS", "DOOR.SYS.new-", "DOOR.SYS.newer", "notes.txt"}));
}

// A DOS end-of-file (Ctrl-Z) and what follows it are no lines of DOOR.SYS:
// they are copied after the last line.
struct CtrlZCase {
    const char* name;
    std::string before;
    std::string after;
};

class HandbackCtrlZ : public HandbackCorner, public ::testing::WithParamInterface<CtrlZCase> {};

TEST_P(HandbackCtrlZ, EndsTheFileForTheRewrite) {
    write_file("node/DOOR.SYS", GetParam().before);
    start("DOOR.SYS");
    ASSERT_TRUE(handback_write());
    EXPECT_EQ(read_file("node/DOOR.SYS"), GetParam().after);
}

std::string without_last_line_end(std::string text) {
    text.resize(text.size() - 2);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HandbackCtrlZ,
    ::testing::Values(
        CtrlZCase{"AfterTheLastLine", joined(door_sys(52)) + "\x1a", joined(door_sys_after(52)) + "\x1a"},
        CtrlZCase{"IsNoLine42", joined(door_sys(41)) + "\x1a", joined(door_sys(41)) + "\x1a"},
        CtrlZCase{"AfterALine42WithoutItsEnd", without_last_line_end(joined(door_sys(42))) + "\x1a",
                  without_last_line_end(joined(door_sys_after(42))) + "\x1a"},
        CtrlZCase{"WhatFollowsIsCopied", joined(door_sys(52)) + "\x1a" "0\r\n7\r\n",
                  joined(door_sys_after(52)) + "\x1a" "0\r\n7\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandbackCorner, CtrlZEndsTheFileForTheReader) {
    write_file("node/DOOR32.SYS", "2\r\n7\r\n115200\r\nBoard\r\n1\r\nMARY SMITH\x1a\r\nMazza\r\n50\r\n40\r\n");
    start("DOOR32.SYS");
    EXPECT_STREQ(caller_info.name, "Mary Smith");
    EXPECT_EQ(caller_info.security_level, 0);
    EXPECT_EQ(caller_info.minutes_left, 5) << "none from the file, 5 from the visit";
}

}  // namespace
