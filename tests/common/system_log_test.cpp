/*
 * Checks where messages go: to the installed log sink, and for reports also to standard error when
 * that is a different file from standard output. The fixture collects logged lines in a vector,
 * while the process's real descriptors 1 and 2 are pointed at scratch files for the length of a
 * block. The files are read only after that block has put the streams back.
 */
#include "common/system_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/common_state.hpp"

namespace {

std::string read_all(int fd) {
    // The descriptor shares its file offset with the copies dup2 made, so after a write it stands
    // at the end and must be rewound.
    std::string text;
    char buffer[256];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

int scratch_file() {
    char name[] = "/tmp/system-log-XXXXXX";
    // The name is removed at once; the file lives on until its last descriptor is closed, so
    // nothing is left behind.
    const int fd = ::mkstemp(name);
    ::unlink(name);
    return fd;
}

// Standard output and standard error pointed at the given files while the
// test runs, put back after it.
class StandardStreams {
public:
    StandardStreams(int out, int err) {
        // Text still buffered belongs to the old output and must leave before the descriptor
        // changes under it.
        std::fflush(stdout);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
    }
    ~StandardStreams() {
        std::fflush(stdout);
        ::dup2(saved_out_, STDOUT_FILENO);
        ::dup2(saved_err_, STDERR_FILENO);
        ::close(saved_out_);
        ::close(saved_err_);
    }

private:
    // These initializers run before the constructor's body, so the originals are saved before dup2
    // replaces them.
    int saved_out_ = ::dup(STDOUT_FILENO);
    int saved_err_ = ::dup(STDERR_FILENO);
};

class SystemLog : public ::testing::Test {
protected:
    void SetUp() override {
        common_reset();
        // The sink holds this fixture's address, so TearDown must reset the log before the fixture
        // goes.
        system_log_install([this](std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override { common_reset(); }
    std::vector<std::string> logged;
};

TEST_F(SystemLog, ReportGoesToStandardErrorOnlyWhenItIsAFileOfItsOwn) {
    const int out = scratch_file();
    const int err = scratch_file();
    {
        StandardStreams apart(out, err);
        system_report("apart");
    }
    {
        StandardStreams shared(out, out);  // a standard-I/O board: both are the caller's line
        system_report("shared");
    }
    EXPECT_EQ(read_all(err), "apart\n");
    EXPECT_EQ(read_all(out), "");
    EXPECT_EQ(logged, (std::vector<std::string>{"apart", "shared"}));
    ::close(out);
    ::close(err);
}

TEST_F(SystemLog, PlainLogLineNeverReachesStandardError) {
    const int out = scratch_file();
    const int err = scratch_file();
    {
        StandardStreams apart(out, err);
        system_log("only the log");
    }
    EXPECT_EQ(read_all(err), "");
    EXPECT_EQ(logged, std::vector<std::string>{"only the log"});
    ::close(out);
    ::close(err);
}

TEST_F(SystemLog, ResetGivesTheSystemLogBack) {
    common_reset();
    system_log("to the real log");  // must not reach the sink installed by SetUp
    EXPECT_TRUE(logged.empty());
}

}  // namespace
