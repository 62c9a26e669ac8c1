/*
 * Checks byte for byte what the log and the time record leave on disk. The log tests run on a
 * clock that moves only when a test changes it, so their stamps are known beforehand, and the
 * files are reached by relative names in the fresh directory the base fixture makes current.
 * log_start adds a bare line of asterisks and log_write a stamped message, both at the end of one
 * file, while time_record_write replaces its file. Failures are brought about by a directory
 * standing at the file's name or by a file size limit.
 */
#include "door/files/log.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include "common/clock.hpp"
#include "tests/door/files/temp_dir.hpp"

namespace {

class FixedClock final : public Clock {
public:
    std::int64_t now_ms() override { return seconds * 1000; }
    std::int64_t seconds = 0;
};

constexpr std::int64_t kTuesdayMarch5th2024 = 1709629623;  // 09:07:03 UTC

class LogTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The expected stamps are in UTC. tzset makes the C library take up the new TZ, so the
        // machine's own zone cannot shift them.
        setenv("TZ", "UTC", 1);
        tzset();
        clock_.seconds = kTuesdayMarch5th2024;
        clock_install(&clock_);
    }

    void TearDown() override {
        // The installed pointer leads to a member of this fixture, so it is withdrawn before the
        // fixture is destroyed.
        clock_install(nullptr);
        TempDirTest::TearDown();
    }

    FixedClock clock_;
};

const std::string kSeparator = std::string(64, '*') + "\r\n";

TEST_F(LogTest, VisitLeavesItsLinesInOrder) {
    log_start();
    log_write("%s logged into Brakmor with %d minutes\n", "John Smith", 45);
    // 61 seconds carry into the minute: 09:07:03 becomes 09:08:04.
    clock_.seconds += 61;
    log_write("User went %d for %d and won %d minutes.\n", 2, 5, 12);
    clock_.seconds += 3600;
    log_write("User went %d for %d and won %d minutes.\n", 2, 5, 12);
    log_write("Leaving brakmor with %d minutes.\n", 50);
    EXPECT_EQ(read_file("Brakmor.Log"),
              kSeparator +
                  "Tue Mar 05 09:07:03 2024 John Smith logged into Brakmor with 45 minutes\r\n"
                  "Tue Mar 05 09:08:04 2024 User went 2 for 5 and won 12 minutes.\r\n"
                  "Tue Mar 05 10:08:04 2024 User went 2 for 5 and won 12 minutes.\r\n"
                  "Tue Mar 05 10:08:04 2024 Leaving brakmor with 50 minutes.\r\n");
}

TEST_F(LogTest, DateHasItsFixedForm) {
    struct {
        std::int64_t seconds;
        const char* stamp;
    } const cases[] = {
        {0, "Thu Jan 01 00:00:00 1970"},
        {951782400, "Tue Feb 29 00:00:00 2000"},
        {1735689599, "Tue Dec 31 23:59:59 2024"},
        {1704067200 + 5 * 86400 + 3661, "Sat Jan 06 01:01:01 2024"},
    };
    for (const auto& c : cases) {
        // The log is appended to, so without the removal a read would also hold the lines of the
        // cases before.
        std::filesystem::remove("Brakmor.Log");
        clock_.seconds = c.seconds;
        log_write("x\n");
        EXPECT_EQ(read_file("Brakmor.Log"), std::string(c.stamp) + " x\r\n");
    }
}

TEST_F(LogTest, LogIsCreatedThenAppendedToInItsOwnSpelling) {
    log_start();
    EXPECT_EQ(names_in(), (std::vector<std::string>{"Brakmor.Log"}));
    // Where names are case-sensitive, the second log_start has to find the file under its new
    // spelling; a second file would show up in names_in.
    std::filesystem::rename("Brakmor.Log", "BRAKMOR.LOG");
    log_start();
    EXPECT_EQ(names_in(), (std::vector<std::string>{"BRAKMOR.LOG"}));
    EXPECT_EQ(read_file("BRAKMOR.LOG"), kSeparator + kSeparator);
}

// The 300 letters and the newline make 301 characters. The cut at 255 takes the newline too, so no
// line end is expected, and the stamp does not count towards the 255.
TEST_F(LogTest, MessageIsCutAt255Characters) {
    log_write("%s\n", std::string(300, 'm').c_str());
    EXPECT_EQ(read_file("Brakmor.Log"), "Tue Mar 05 09:07:03 2024 " + std::string(255, 'm'));
}

TEST_F(LogTest, LogThatCannotBeOpenedIsLeftAlone) {
    std::filesystem::create_directory("Brakmor.Log");
    log_start();
    log_write("Leaving brakmor with %d minutes.\n", 50);
    EXPECT_TRUE(std::filesystem::is_empty("Brakmor.Log"));
    EXPECT_EQ(names_in(), (std::vector<std::string>{"Brakmor.Log"}));
}

using TimeRecordTest = TempDirTest;

const std::string kJohnsRecord = "John Smith" + std::string(30, ' ') + " TIME = 50\r\n";

TEST_F(TimeRecordTest, RecordIsTheNamePaddedTo40AndTheMinutes) {
    ASSERT_TRUE(time_record_write("John Smith", 50));
    std::string record = read_file("Corvale.Tym");
    EXPECT_EQ(record, kJohnsRecord);
    // 40 characters of name and 10 of " TIME = 50" put the line end at offset 50.
    EXPECT_EQ(record.find("\r\n"), 50u);
}

TEST_F(TimeRecordTest, NegativeAndLongValuesStandWhole) {
    ASSERT_TRUE(time_record_write("Mary ", -3));
    EXPECT_EQ(read_file("Corvale.Tym"), "Mary " + std::string(35, ' ') + " TIME = -3\r\n");
    std::string long_name(45, 'n');
    ASSERT_TRUE(time_record_write(long_name.c_str(), 100000));
    EXPECT_EQ(read_file("Corvale.Tym"), long_name + " TIME = 100000\r\n");
}

TEST_F(TimeRecordTest, RecordIsReplacedNotAppendedTo) {
    // The older record is longer than the new one, so a tail left behind by overwriting in place
    // would show.
    write_file("corvale.tym", "An Earlier Caller with a much longer line TIME = 999\r\n");
    ASSERT_TRUE(time_record_write("John Smith", 50));
    EXPECT_EQ(read_file("corvale.tym"), kJohnsRecord);
    EXPECT_EQ(names_in(), (std::vector<std::string>{"corvale.tym"}));
}

TEST_F(TimeRecordTest, RecordThatCannotBeOpenedGivesFalse) {
    std::filesystem::create_directory("Corvale.Tym");
    EXPECT_FALSE(time_record_write("John Smith", 50));
    EXPECT_TRUE(std::filesystem::is_directory("Corvale.Tym"));
    EXPECT_EQ(names_in(), (std::vector<std::string>{"Corvale.Tym"}));
}

// A write that fails halfway (here the file size limit, which holds for root
// as well) leaves the older record whole and nothing beside it.
TEST_F(TimeRecordTest, OlderRecordIsKeptWhenTheNewOneCannotBeWritten) {
    write_file("Corvale.Tym", kJohnsRecord);
    // The limit is lowered in a child because it holds for the whole process and would also stop
    // the test's own later writes.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Past the limit the default action of SIGXFSZ ends the process; with the signal ignored,
        // the write returns an error instead.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{10, 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit keeps the child from running the exit handlers and flushing the output buffers it
        // shares with the parent by copy. Code 0 means the write was reported as failed, as it
        // should be.
        _exit(time_record_write("Mary Jones", 7) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the record was reported written";
    EXPECT_EQ(read_file("Corvale.Tym"), kJohnsRecord);
    EXPECT_EQ(names_in(), (std::vector<std::string>{"Corvale.Tym"}));
}

}  // namespace
