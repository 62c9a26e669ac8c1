// Drop files and Brakmor.Cfg that no board or sysop meant to write: empty,
// binary, a megabyte on one line, lines missing, a directory, unreadable.
// Each ends as the door's rules say: a drop file that cannot be opened
// ends the start-up with code 1, any other drop file is read for what its
// lines give, and a Brakmor.Cfg that cannot be read leaves every setting 0.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <vector>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"
#include "tests/reliability/door_process.hpp"
#include "tests/reliability/visit_end_checks.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMegabyte = 1 << 20;
constexpr const char* kTooLittle = "You do not have enough time left for a hunt!";
constexpr const char* kCannotRead = "Oops!  Brakmor could NOT read";

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string dos_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string random_bytes(std::size_t count) {
    std::mt19937 random(1);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

void empty(const fs::path& path, const std::vector<std::string>&) {
    write_bytes(path, "");
}
void binary(const fs::path& path, const std::vector<std::string>&) {
    write_bytes(path, random_bytes(4096));
}
void directory(const fs::path& path, const std::vector<std::string>&) {
    fs::create_directory(path);
}
// A link to itself: no one, root included, can open it.
void link_loop(const fs::path& path, const std::vector<std::string>&) {
    fs::create_symlink(path.filename(), path);
}
void no_permission(const fs::path& path, const std::vector<std::string>& good) {
    write_bytes(path, dos_text(good));
    fs::permissions(path, fs::perms::none);
}
// The location, the ninth line, a megabyte long: the lines after it are
// read from its rest, so the caller has 0 minutes.
void drop_long_line(const fs::path& path, const std::vector<std::string>& good) {
    std::vector<std::string> lines = good;
    lines[8] = std::string(kMegabyte, 'A');
    write_bytes(path, dos_text(lines));
}
void drop_five_lines(const fs::path& path, const std::vector<std::string>& good) {
    write_bytes(path, dos_text({good.begin(), good.begin() + 5}));
}
void config_long_line(const fs::path& path, const std::vector<std::string>&) {
    write_bytes(path, std::string(kMegabyte, '7') + "\r\n");
}
// The price and nothing after it: every gun repeats it.
void config_four_lines(const fs::path& path, const std::vector<std::string>&) {
    write_bytes(path, dos_text({"Brakmor settings", "", "", "7"}));
}

struct HostileFile {
    const char* name;
    const char* file;  // DORINFO1.DEF or Brakmor.Cfg
    void (*make)(const fs::path&, const std::vector<std::string>& good);
    std::vector<int> codes;   // the ways the program may end
    const char* caller_sees;  // "": the caller's screen stays blank; nullptr: not looked at
    const char* sysop_sees;   // nullptr: not looked at
    const char* record;       // pattern of Corvale.Tym; nullptr: none is written
};

void PrintTo(const HostileFile& c, std::ostream* out) {
    *out << c.name;
}

constexpr const char* kDrop = "DORINFO1.DEF";
constexpr const char* kConfig = "Brakmor.Cfg";
// The name of a caller whose drop file has no name lines: " ", padded.
constexpr const char* kNoName = " {41}TIME = 0\r\n";
constexpr const char* kAnyMinutes = "John Smith +TIME = -?[0-9]+\r\n";

const HostileFile kHostileFiles[] = {
    // No COM digit and no minutes: a local run with too little time.
    {"drop_empty", kDrop, empty, {0}, "", nullptr, kNoName},
    // Whatever the bytes give: a visit, a local run, or a line that cannot be opened.
    {"drop_binary", kDrop, binary, {0, 1}, nullptr, nullptr, nullptr},
    {"drop_long_line", kDrop, drop_long_line, {0}, kTooLittle, nullptr, "John Smith +TIME = 0\r\n"},
    {"drop_five_lines", kDrop, drop_five_lines, {0}, kTooLittle, nullptr, kNoName},
    {"drop_directory", kDrop, directory, {1}, "", kCannotRead, nullptr},
    {"drop_link_loop", kDrop, link_loop, {1}, "", kCannotRead, nullptr},
    {"drop_no_permission", kDrop, no_permission, {1}, "", kCannotRead, nullptr},
    {"config_empty", kConfig, empty, {0}, "Each shot is worth 0 minutes.", nullptr, "John Smith +TIME = 44\r\n"},
    {"config_binary", kConfig, binary, {0}, "Each shot is worth ", nullptr, kAnyMinutes},
    {"config_long_line", kConfig, config_long_line, {0}, "Each shot is worth ", nullptr, kAnyMinutes},
    {"config_four_lines", kConfig, config_four_lines, {0}, "Each shot is worth 7 minutes.", nullptr,
     "John Smith +TIME = 44\r\n"},
    {"config_directory", kConfig, directory, {0}, "Each shot is worth 0 minutes.", nullptr, "John Smith +TIME = 44\r\n"},
    {"config_link_loop", kConfig, link_loop, {0}, "Each shot is worth 0 minutes.", nullptr, "John Smith +TIME = 44\r\n"},
    {"config_no_permission", kConfig, no_permission, {0}, "Each shot is worth 0 minutes.", nullptr,
     "John Smith +TIME = 44\r\n"},
};

bool caller_blank(const DoorRun& run) {
    return run.with_screens([](const TerminalScreen& caller, const TerminalScreen&) {
        return caller.text() == std::string(kRows, '\n');
    });
}

class HostileFileTest : public testing::TestWithParam<HostileFile> {};

TEST_P(HostileFileTest, EndsAsTheRulesSay) {
    const HostileFile& c = GetParam();
    if (c.make == no_permission && ::geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its permissions; the link loop is unreadable for root too";
    const bool drop = c.file == std::string(kDrop);
    DoorSetup setup;
    const std::vector<std::string> good = drop ? *setup.drop_file : *setup.config;
    (drop ? setup.drop_file : setup.config).reset();
    DoorRun run(setup);
    c.make(run.node().node() / c.file, good);
    ASSERT_TRUE(run.start());
    run.wait_until("the prompt or the end", [](const TerminalScreen& caller, const TerminalScreen& sysop) {
        return caller.shows(kPrompt) || sysop.shows(kPrompt);
    });
    // A door that ended before it opened the line leaves the caller's pty
    // as it was, echoing: type only to a door that is still there.
    if (!run.exit_code()) {
        run.caller_type("q");
        run.sysop_type("q");
    }
    ASSERT_TRUE(run.exits_with(c.codes.front()) || (c.codes.size() > 1 && run.exits_with(c.codes.back())));
    if (c.caller_sees && *c.caller_sees) {
        EXPECT_TRUE(run.wait_caller_text(c.caller_sees, Duration{0}));
    }
    if (c.caller_sees && !*c.caller_sees) {
        EXPECT_TRUE(caller_blank(run)) << run.report();
    }
    if (c.sysop_sees) {
        EXPECT_TRUE(run.with_screens([&](const auto&, const auto& sysop) {
            return sysop.flowing_text().find(c.sysop_sees) != std::string::npos;
        })) << run.report();
    }
    const auto record = run.node().read("Corvale.Tym");
    if (c.record) {
        EXPECT_TRUE(record && std::regex_match(*record, std::regex(c.record))) << record.value_or("(none)");
    } else if (run.exit_code() != 0) {
        EXPECT_FALSE(record.has_value()) << *record;
    }
    EXPECT_TRUE(log_lines_whole(run.node().read("Brakmor.Log").value_or(""), true));
    EXPECT_TRUE(same_termios(run.sysop_termios(), run.sysop_termios_at_start()));
    EXPECT_TRUE(only_door_files(run));
}

// A named pipe that nobody writes is read as a pipe: the door waits for
// its writer as any reader would, and the board's time-out ends the wait
// as it ends any visit, with the terminal given back.
TEST(HostileFile, ConfigThatIsAPipeWaitsUntilTheBoardsTimeOut) {
    DoorSetup setup;
    setup.config.reset();
    DoorRun run(setup);
    ASSERT_EQ(::mkfifo((run.node().node() / "Brakmor.Cfg").c_str(), 0600), 0);
    ASSERT_TRUE(run.start());
    const auto pid = door_pid(run.node().node());
    ASSERT_TRUE(pid);
    run.pause(Duration{300});
    ASSERT_FALSE(run.exit_code().has_value()) << run.report();
    ASSERT_EQ(::kill(*pid, SIGTERM), 0);
    ASSERT_TRUE(run.exits_with(2, Duration{1000}));
    EXPECT_TRUE(dropped_line_seen(run));
    EXPECT_FALSE(run.node().read("Corvale.Tym").has_value());
}

INSTANTIATE_TEST_SUITE_P(Door, HostileFileTest, testing::ValuesIn(kHostileFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
