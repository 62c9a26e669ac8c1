// The start-up failures as the sysop reads them where the board hides the
// console: one line each to the system log and to a standard error of its
// own, saying what failed and the file or setting it comes from.

#include <fcntl.h>
#include <sys/socket.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/system_log.hpp"
#include "door/visit.hpp"
#include "tests/door/files/temp_dir.hpp"
#include "tests/support/door_test.hpp"

namespace {

namespace fs = std::filesystem;

struct FailureCase {
    const char* name;
    int code;
    std::vector<std::string> args;  // after the program's name; "{dir}" is the test's directory
    std::vector<std::string> drop_file;  // written as node/DORINFO1.DEF unless empty
    const char* com1;                     // BRAKMOR_COM1, nullptr for unset, "{line}" for the test's socket
    std::string report;                   // "{dir}" is the test's directory
};

std::string with_dir(std::string text, const std::string& dir) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
}

class StartupReport : public TempDirTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        test::door_reset();
        system_log_install([this](std::string_view line) { system_lines_.emplace_back(line); });
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, caller_), 0);
        reader_ = std::thread([fd = caller_[0]] {
            char bytes[4096];
            while (::read(fd, bytes, sizeof bytes) > 0) {
            }
        });
    }
    void TearDown() override {
        system_log_install({});
        ::unsetenv("BRAKMOR_COM1");
        ::shutdown(caller_[1], SHUT_RDWR);
        reader_.join();
        ::close(caller_[0]);
        ::close(caller_[1]);
        TempDirTest::TearDown();
    }

    // Runs the visit with standard error in a file of its own; returns the code.
    int run(const std::vector<std::string>& args) {
        std::vector<std::string> words = {"brakmor"};
        for (const auto& arg : args) words.push_back(with_dir(arg, dir_.string()));
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const std::string error_path = (dir_ / "stderr.txt").string();
        const int saved = ::dup(STDERR_FILENO);
        const int file = ::open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
        const int code = visit_main(static_cast<int>(words.size()), argv.data());
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        standard_error_ = read_file(error_path);
        return code;
    }

    // A caller's line for the visits that get past opening one: a local run
    // would need a console, which a test process has not.
    std::string caller_line() const { return "fd:" + std::to_string(caller_[1]); }

    std::vector<std::string> system_lines_;
    std::string standard_error_;
    int caller_[2] = {-1, -1};
    std::thread reader_;  // the caller, who reads everything the door sends
};

TEST_P(StartupReport, SaysWhatFailedAndWhere) {
    const FailureCase& c = GetParam();
    fs::create_directory("node");
    if (!c.drop_file.empty()) {
        write_file("node/DORINFO1.DEF", joined(c.drop_file));
    }
    if (c.com1) ::setenv("BRAKMOR_COM1", std::string(c.com1) == "{line}" ? caller_line().c_str() : c.com1, 1);
    EXPECT_EQ(run(c.args), c.code);
    const std::string report = with_dir(c.report, dir_.string());
    ASSERT_FALSE(system_lines_.empty());
    EXPECT_EQ(system_lines_.back(), report);
    EXPECT_EQ(standard_error_, report + "\n");
}

const std::vector<std::string> kLocal = {"BBS", "SYS", "OP", "COM0", "2400 BAUD", "0",
                                         "JOHN", "SMITH", "HERE", "1", "50", "45"};

INSTANTIATE_TEST_SUITE_P(
    Failures, StartupReport,
    ::testing::Values(
        FailureCase{"NoArgument", 1, {}, {}, nullptr,
                    "brakmor: started in {dir} with 0 arguments; it takes one, the drop file's directory "
                    "(* for the working directory)"},
        FailureCase{"TwoArguments", 1, {"node", "node"}, {}, nullptr,
                    "brakmor: started in {dir} with 2 arguments; it takes one, the drop file's directory "
                    "(* for the working directory)"},
        FailureCase{"NoDropFile", 1, {"{dir}/node"}, {}, nullptr,
                    "brakmor: cannot read the drop file {dir}/node/DORINFO1.DEF: No such file or directory"},
        FailureCase{"RelativeArgument", 1, {"node"}, {}, nullptr,
                    "brakmor: cannot read the drop file {dir}/node/DORINFO1.DEF: No such file or directory"},
        FailureCase{"NoLine", 1, {"node"}, with_line(kLocal, 4, "COM1"), "/nonexistent/line",
                    "brakmor: cannot open the caller's line, COM1 of the drop file {dir}/node/DORINFO1.DEF; "
                    "BRAKMOR_COM1=/nonexistent/line"},
        FailureCase{"NoAnsi", 1, {"node"}, with_line(with_line(kLocal, 4, "COM1"), 10, "0"), "{line}",
                    "brakmor: the caller has no ANSI, which the door needs (the drop file {dir}/node/DORINFO1.DEF)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupReport, ADropFileThatIsADirectoryIsNoRegularFile) {
    fs::create_directories("node/DORINFO1.DEF");
    EXPECT_EQ(run({"node"}), 1);
    const std::string report = "brakmor: cannot read the drop file " + dir_.string() + "/node/DORINFO1.DEF: not a regular file";
    ASSERT_FALSE(system_lines_.empty());
    EXPECT_EQ(system_lines_.back(), report);
    EXPECT_EQ(standard_error_, report + "\n");
}

// The welcome screen's file cannot be made in a working directory that has
// been removed: exit 2, and the line names the file and the reason. The
// settings cannot be read there either, which is a notice of its own first.
TEST_F(StartupReport, TheWelcomeScreensFileThatCannotBeMadeIsReported) {
    fs::create_directories("node");
    fs::create_directories("door");
    write_file("node/DORINFO1.DEF", joined(with_line(kLocal, 4, "COM1")));
    ::setenv("BRAKMOR_COM1", caller_line().c_str(), 1);
    fs::current_path("door");
    fs::remove("../door");
    EXPECT_EQ(run({dir_.string() + "/node"}), 2);
    ASSERT_EQ(system_lines_.size(), 2u);
    EXPECT_EQ(system_lines_[0].rfind("cannot read the settings Brakmor.Cfg: No such file or directory", 0), 0u)
        << system_lines_[0];
    const std::string& report = system_lines_[1];
    EXPECT_EQ(report.rfind("brakmor: cannot write the welcome screen's temporary file Brakmor-", 0), 0u) << report;
    EXPECT_NE(report.find(".Tmp: No such file or directory"), std::string::npos) << report;
    EXPECT_EQ(standard_error_, report + "\n");
    fs::current_path(dir_);
}

}  // namespace
