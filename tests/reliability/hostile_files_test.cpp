// Drop files and Brakmor.Cfg that no board or sysop meant to write: empty,
// binary, a megabyte on one line, lines missing, a directory, unreadable, a
// named pipe. Each ends as the door's rules say: a drop file that cannot be
// opened ends the start-up with code 1, any other drop file is read for what
// its lines give, and a Brakmor.Cfg that cannot be read leaves every setting
// 0. Beside them: a log that is a named pipe, a full disk, another node's
// lock on the log, and control bytes in the caller's name and location.

#include <fcntl.h>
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
#include "tests/e2e/unique_fd.hpp"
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
// A named pipe: nothing writes it, so a reader that waited would wait forever.
void named_pipe(const fs::path& path, const std::vector<std::string>&) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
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
    {"drop_named_pipe", kDrop, named_pipe, {1}, "", kCannotRead, nullptr},
    {"config_empty", kConfig, empty, {0}, "Each shot is worth 0 minutes.", nullptr, "John Smith +TIME = 44\r\n"},
    {"config_binary", kConfig, binary, {0}, "Each shot is worth ", nullptr, kAnyMinutes},
    {"config_long_line", kConfig, config_long_line, {0}, "Each shot is worth ", nullptr, kAnyMinutes},
    {"config_four_lines", kConfig, config_four_lines, {0}, "Each shot is worth 7 minutes.", nullptr,
     "John Smith +TIME = 44\r\n"},
    {"config_directory", kConfig, directory, {0}, "Each shot is worth 0 minutes.", nullptr, "John Smith +TIME = 44\r\n"},
    {"config_link_loop", kConfig, link_loop, {0}, "Each shot is worth 0 minutes.", nullptr, "John Smith +TIME = 44\r\n"},
    {"config_no_permission", kConfig, no_permission, {0}, "Each shot is worth 0 minutes.", nullptr,
     "John Smith +TIME = 44\r\n"},
    {"config_named_pipe", kConfig, named_pipe, {0}, "Each shot is worth 0 minutes.", nullptr,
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

INSTANTIATE_TEST_SUITE_P(Door, HostileFileTest, testing::ValuesIn(kHostileFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Brakmor.Log as a named pipe: a reader or none, and one that goes away
// while the caller plays. The pipe is never written, and the visit goes on.
enum class PipeReader { none, throughout, leaves_at_the_prompt };

struct PipeLog {
    const char* name;
    PipeReader reader;
};

void PrintTo(const PipeLog& c, std::ostream* out) {
    *out << c.name;
}

const PipeLog kPipeLogs[] = {
    {"no_reader", PipeReader::none},
    {"reader_throughout", PipeReader::throughout},
    {"reader_leaves_at_the_prompt", PipeReader::leaves_at_the_prompt},
};

class PipeLogTest : public testing::TestWithParam<PipeLog> {};

TEST_P(PipeLogTest, VisitGoesOnAndThePipeGetsNothing) {
    const PipeLog& c = GetParam();
    DoorRun run;
    const fs::path log = run.node().node() / "Brakmor.Log";
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    UniqueFd reader(c.reader == PipeReader::none ? -1 : ::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_EQ(c.reader == PipeReader::none, reader.get() < 0);
    ASSERT_TRUE(at_first_prompt(run));
    if (c.reader == PipeReader::leaves_at_the_prompt)
        reader.reset();
    run.caller_type("q");
    ASSERT_TRUE(run.exits_with(0));
    EXPECT_EQ(run.node().read("Corvale.Tym").value_or(""), time_record("John Smith", 44));
    if (reader.get() >= 0) {
        char byte = 0;
        EXPECT_LE(::read(reader.get(), &byte, 1), 0) << "the door wrote into the pipe";
    }
}

INSTANTIATE_TEST_SUITE_P(Door, PipeLogTest, testing::ValuesIn(kPipeLogs),
                         [](const auto& info) { return std::string(info.param.name); });

// The door under a file size limit set by a shell (in POSIX blocks of 512
// bytes), as a full disk fails a write part way. The test itself leaves
// SIGXFSZ as it is: the door has to ignore it on its own.
DoorSetup under_file_size_limit(int blocks) {
    DoorSetup setup;
    setup.program = "/bin/sh";
    setup.args = std::vector<std::string>{"-c", "ulimit -f \"$1\" && exec \"$0\" '*'", BRAKMOR_PATH,
                                          std::to_string(blocks)};
    return setup;
}

// Holds a write lock on the whole file, as another node writing its entry does.
UniqueFd lock_whole_file(const fs::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd && ::fcntl(fd.get(), F_OFD_SETLK, &lock) != 0)
        fd.reset();
    return fd;
}

// Whole log lines of 2047 bytes: one byte of the next entry still fits
// under a limit of 2048, the rest of it does not.
std::string log_one_byte_short_of_2048() {
    std::string log;
    for (int i = 0; i < 31; ++i)
        log += "Tue Mar 05 14:02:09 2024 User went 2 for 5 and won 12 minutes.\r\n";
    return log + "Tue Mar 05 14:02:09 2024 User went 0 for 1 and won 0 minutes.\r\n";
}

// Each entry of Brakmor.Log is written whole or not at all: on a full disk
// nothing of it stays, a lock held by another node is waited for up to a
// second, and past that second the entry is skipped and the visit goes on.
enum class LogHolder { none, briefly, throughout };

struct LogEntryCase {
    const char* name;
    int limit_blocks;  // 0: no file size limit
    LogHolder holder;
    bool entries_written;
};

void PrintTo(const LogEntryCase& c, std::ostream* out) {
    *out << c.name;
}

const LogEntryCase kLogEntryCases[] = {
    {"disk_full", 4, LogHolder::none, false},
    {"locked_for_a_moment", 0, LogHolder::briefly, true},
    {"locked_longer_than_a_second", 0, LogHolder::throughout, false},
};

class LogEntryTest : public testing::TestWithParam<LogEntryCase> {};

TEST_P(LogEntryTest, IsWrittenWholeOrNotAtAll) {
    const LogEntryCase& c = GetParam();
    DoorRun run(c.limit_blocks ? under_file_size_limit(c.limit_blocks) : DoorSetup{});
    const fs::path log = run.node().node() / "Brakmor.Log";
    const std::string before = log_one_byte_short_of_2048();
    ASSERT_EQ(before.size(), 2047u);
    write_bytes(log, before);
    UniqueFd lock;
    if (c.holder != LogHolder::none) {
        lock = lock_whole_file(log);
        ASSERT_TRUE(lock);
    }
    ASSERT_TRUE(run.start());
    if (c.holder == LogHolder::briefly) {
        run.pause(Duration{300});
        lock.reset();
    }
    ASSERT_TRUE(run.wait_until("the prompt", [](const TerminalScreen& caller, const TerminalScreen& sysop) {
        return caller.shows(kPrompt) && sysop.shows("TimeLeft = 44");
    }));
    run.caller_type("q");
    ASSERT_TRUE(run.exits_with(0, Duration{10000}));
    EXPECT_EQ(run.node().read("Corvale.Tym").value_or(""), time_record("John Smith", 44));
    const std::string after = run.node().read("Brakmor.Log").value_or("");
    if (!c.entries_written) {
        EXPECT_EQ(after, before);
        return;
    }
    ASSERT_TRUE(after.starts_with(before));
    bool crlf = false;
    const std::vector<std::string> added = dos_lines(after.substr(before.size()), &crlf);
    ASSERT_EQ(added.size(), 3u) << after.substr(before.size());
    EXPECT_EQ(added[0], std::string(64, '*'));
    EXPECT_TRUE(is_log_entry(added[1], "John Smith logged into Brakmor with 45 minutes")) << added[1];
    EXPECT_TRUE(is_log_entry(added[2], "Leaving brakmor with 44 minutes.")) << added[2];
}

INSTANTIATE_TEST_SUITE_P(Door, LogEntryTest, testing::ValuesIn(kLogEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The welcome screen's file cut short by the file size limit, in its first
// block or its second: the door does not play on a blank field but ends as
// when the file cannot be made, and the file is gone.
class ScreenFileLimitTest : public testing::TestWithParam<int> {};

TEST_P(ScreenFileLimitTest, EndsWithCouldNotDisplayTheScreen) {
    DoorRun run(under_file_size_limit(GetParam()));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.exits_with(2)) << run.report();
    EXPECT_TRUE(run.wait_sysop_text("Couldn't display the screen!", Duration{0}));
    EXPECT_FALSE(run.with_screens([](const TerminalScreen& caller, const TerminalScreen&) {
        return caller.shows("Type the number of the gun");
    }));
    EXPECT_TRUE(only_door_files(run));
    EXPECT_FALSE(run.node().read("Corvale.Tym").has_value());
    EXPECT_TRUE(same_termios(run.sysop_termios(), run.sysop_termios_at_start()));
}

INSTANTIATE_TEST_SUITE_P(Blocks, ScreenFileLimitTest, testing::Values(1, 2));

// Control bytes in the caller's name or location, as a hostile caller sets
// them on the board: each is a '?' in Brakmor.Log, in Corvale.Tym and in the
// status bar, so a sysop's `tail -f` of the log is never retitled or answered
// and the status bar stays on its row.
struct HostileCallerText {
    const char* name;
    int line;  // of the drop file, 1-based
    std::string text;
    std::string caller_name;
    std::string location;
};

void PrintTo(const HostileCallerText& c, std::ostream* out) {
    *out << c.name;
}

const HostileCallerText kHostileCallerTexts[] = {
    {"name_with_escape_sequences", 7, "EVE\x1b]2;OWNED\x07\x1b[5n", "Eve?]2;owned??[5n Smith", "New York, Ny"},
    {"name_with_a_c1_control", 8, "SMI\xc2\x9b" "5nTH", "John Smi?5nth", "New York, Ny"},
    {"location_with_return_and_backspaces", 9, "NEW\rYORK\b\b, NY", "John Smith", "New?york??, Ny"},
};

class HostileCallerTextTest : public testing::TestWithParam<HostileCallerText> {};

TEST_P(HostileCallerTextTest, ReachesNoFileAndNoTerminalAsControlBytes) {
    const HostileCallerText& c = GetParam();
    DoorSetup setup;
    (*setup.drop_file)[c.line - 1] = c.text;
    DoorRun run(setup);
    ASSERT_TRUE(at_first_prompt(run));
    const std::string status = "'" + c.caller_name.substr(0, 25) + "' from '" + c.location + "' on at 57600bps - COM1";
    EXPECT_TRUE(run.wait_sysop_text(status, Duration{1000}));
    run.caller_type("q");
    ASSERT_TRUE(run.exits_with(0));
    EXPECT_EQ(run.node().read("Corvale.Tym").value_or(""), time_record(c.caller_name, 44));
    bool crlf = false;
    const std::vector<std::string> log = dos_lines(run.node().read("Brakmor.Log").value_or(""), &crlf);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_TRUE(is_log_entry(log[1], c.caller_name + " logged into Brakmor with 45 minutes")) << log[1];
}

INSTANTIATE_TEST_SUITE_P(Door, HostileCallerTextTest, testing::ValuesIn(kHostileCallerTexts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
