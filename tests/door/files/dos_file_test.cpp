/*
 * Pins down path lookup that ignores case, the parsing of leading numbers, a text reader with
 * fgets-like limits, appending, and the replacement of whole files. Input is written as raw bytes
 * and read through TextReader, while the results of append_text and replace_text are read back
 * raw, so each direction of the line-end conversion is seen alone. The file tests use relative
 * names, and some compare the complete listing from names_in, so they depend on the fixture giving
 * each test an empty current directory.
 */
#include "door/files/dos_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <thread>

#include "tests/door/files/temp_dir.hpp"

namespace {

using DosFileTest = TempDirTest;

TEST_F(DosFileTest, FindPathMatchesRegardlessOfCaseElseKeepsTheGivenSpelling) {
    std::filesystem::create_directory("Node");
    write_file("brakmor.cfg", "");
    write_file("Node/dorinfo1.def", "");
    // The first three calls return the spelling found on disk, not the one asked for, and a
    // directory given with its slash gets no second one. When nothing matches, directory and name
    // come back joined as given, even if the directory does not exist.
    EXPECT_EQ(dos::find_path("", "Brakmor.Cfg"), "brakmor.cfg");
    EXPECT_EQ(dos::find_path("Node", "DORINFO1.DEF"), "Node/dorinfo1.def");
    EXPECT_EQ(dos::find_path("Node/", "DORINFO1.DEF"), "Node/dorinfo1.def");
    EXPECT_EQ(dos::find_path("", "Corvale.Tym"), "Corvale.Tym");
    EXPECT_EQ(dos::find_path("Node", "Brakmor.Cfg"), "Node/Brakmor.Cfg");
    EXPECT_EQ(dos::find_path("missing", "DORINFO1.DEF"), "missing/DORINFO1.DEF");
}

TEST_F(DosFileTest, FindPathPrefersTheExactSpelling) {
    write_file("brakmor.log", "");
    write_file("BRAKMOR.LOG", "");
    write_file("Brakmor.Log", "");
    EXPECT_EQ(dos::find_path("", "Brakmor.Log"), "Brakmor.Log");
    EXPECT_EQ(dos::find_path("", "BrakMor.log"), "BRAKMOR.LOG");  // first in sorted order
}

// The question mark stands for exactly one letter or digit: 2 and a match, an underscore does not,
// and the two digits of 10 are one too many.
TEST(NameMatches, ComparesAsDosDoes) {
    EXPECT_TRUE(dos::name_matches("dorinfo2.def", "DORINFO?.DEF"));
    EXPECT_TRUE(dos::name_matches("DORINFOa.DEF", "DORINFO?.DEF"));
    EXPECT_FALSE(dos::name_matches("DORINFO_.DEF", "DORINFO?.DEF"));
    EXPECT_FALSE(dos::name_matches("DORINFO10.DEF", "DORINFO?.DEF"));
    EXPECT_FALSE(dos::name_matches("DORINFO1.DE", "DORINFO1.DEF"));
}

struct NumberCase {
    const char* text;
    std::int32_t expected;
};

class LeadingNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumber, ReadsTheNumberAtTheStart) {
    EXPECT_EQ(dos::leading_number(GetParam().text), GetParam().expected) << GetParam().text;
}

// Blanks and tabs are skipped at the start but a carriage return is not, so \r5 gives 0, and a
// sign counts only with a digit right behind it. The lowest value is written as -2147483647 - 1
// because 2147483648 does not fit an int before the minus is applied.
INSTANTIATE_TEST_SUITE_P(
    Lines, LeadingNumber,
    ::testing::Values(NumberCase{"45\n", 45}, NumberCase{"  \t 45", 45}, NumberCase{"-3\r\n", -3},
                      NumberCase{"+7", 7}, NumberCase{"5 minutes", 5}, NumberCase{"12abc", 12},
                      NumberCase{"", 0}, NumberCase{"\n", 0}, NumberCase{"abc", 0},
                      NumberCase{"-", 0}, NumberCase{"- 5", 0}, NumberCase{"\r5", 0},
                      NumberCase{"2147483647", 2147483647},
                      NumberCase{"2147483648", 2147483647},  // held at the end, never wrapped
                      NumberCase{"99999999999", 2147483647},
                      NumberCase{"-2147483648", -2147483647 - 1},
                      NumberCase{"-2147483649", -2147483647 - 1},
                      NumberCase{"-99999999999999999999999", -2147483647 - 1}));

struct ReadLineCase {
    const char* name;
    std::string bytes;
    // Counts the closing zero as fgets does, so a limit of 3 gives at most two characters a read.
    std::size_t limit;
    std::vector<std::string> lines;
};

class ReadLine : public TempDirTest, public ::testing::WithParamInterface<ReadLineCase> {};

TEST_P(ReadLine, ReadsAsTextModeFgets) {
    write_file("file.txt", GetParam().bytes);
    dos::TextReader reader("file.txt");
    ASSERT_TRUE(reader.is_open());
    std::vector<std::string> lines;
    char buffer[256];
    while (reader.read_line(buffer, GetParam().limit)) lines.push_back(buffer);
    EXPECT_EQ(lines, GetParam().lines);
}

// LimitBeforeCrLf shows that a line end cut off by the limit comes back as a lone \n in the next
// read, its carriage return dropped. Of two carriage returns before a line feed, only the last is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadLine,
    ::testing::Values(
        ReadLineCase{"CrLf", "ab\r\ncd\r\n", 80, {"ab\n", "cd\n"}},
        ReadLineCase{"Lf", "ab\ncd\n", 80, {"ab\n", "cd\n"}},
        ReadLineCase{"NoLastLineEnd", "ab\ncd", 80, {"ab\n", "cd"}},
        ReadLineCase{"LoneCrStays", "a\rb\n\r", 80, {"a\rb\n", "\r"}},
        ReadLineCase{"CrCrLf", "a\r\r\n", 80, {"a\r\n"}},
        ReadLineCase{"LimitLeavesTheRest", "abcde\nf\n", 3, {"ab", "cd", "e\n", "f\n"}},
        ReadLineCase{"LimitBeforeCrLf", "ab\r\n", 3, {"ab", "\n"}},
        ReadLineCase{"EmptyLines", "\n\r\n\n", 80, {"\n", "\n", "\n"}},
        ReadLineCase{"CtrlZIsText", "a\x1a\nb", 80, {"a\x1a\n", "b"}},
        ReadLineCase{"EmptyFile", "", 80, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DosFileTest, ReadLineAtTheEndLeavesTheBufferAsItWas) {
    write_file("file.txt", "one\n");
    dos::TextReader reader("file.txt");
    char buffer[16] = "before";
    ASSERT_TRUE(reader.read_line(buffer, 4));
    EXPECT_STREQ(buffer, "one");
    ASSERT_TRUE(reader.read_line(buffer, 4));
    EXPECT_STREQ(buffer, "\n");
    std::strcpy(buffer, "kept");
    EXPECT_FALSE(reader.read_line(buffer, 4));
    EXPECT_FALSE(reader.read_line(buffer, 16));
    EXPECT_STREQ(buffer, "kept");
}

TEST_F(DosFileTest, ReadByteTurnsCrLfIntoLfAndMayEndAtCtrlZ) {
    // The string is split before the c, which would otherwise be read as a further digit of \x1a.
    write_file("screen.ans", "a\r\nb\r\x1a" "c");
    dos::TextReader ends("screen.ans", true);
    std::vector<int> bytes;
    for (int i = 0; i < 6; ++i) bytes.push_back(ends.read_byte());
    EXPECT_EQ(bytes, (std::vector<int>{'a', '\n', 'b', '\r', -1, -1}));

    dos::TextReader plain("screen.ans");
    bytes.clear();
    for (int i = 0; i < 7; ++i) bytes.push_back(plain.read_byte());
    EXPECT_EQ(bytes, (std::vector<int>{'a', '\n', 'b', '\r', 0x1a, 'c', -1}));
}

// Only a regular file opens: the rest would read nothing, or wait for a
// writer (a pipe) or a carrier (a serial port) that may never come.
TEST_F(DosFileTest, ReaderOfAMissingFileADirectoryAPipeOrADeviceIsNotOpen) {
    std::filesystem::create_directory("dir");
    // A plain open of a pipe waits for a writer, so a reader that opened first and looked at the
    // kind later would hang this test.
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    for (const char* path : {"missing.txt", "dir", "pipe", "/dev/null"}) {
        dos::TextReader reader(path);
        EXPECT_FALSE(reader.is_open()) << path;
        char buffer[8] = "kept";
        EXPECT_FALSE(reader.read_line(buffer, sizeof buffer));
        EXPECT_STREQ(buffer, "kept");
        EXPECT_EQ(reader.read_byte(), -1);
    }
}

TEST_F(DosFileTest, ReaderFollowsALinkToARegularFile) {
    write_file("real.txt", "line\r\n");
    std::filesystem::create_symlink("real.txt", "link.txt");
    dos::TextReader reader("link.txt");
    char buffer[8] = {};
    // The value returned is the length after conversion: line and \n make 5, not the 6 bytes in
    // the file.
    EXPECT_EQ(reader.read_line(buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "line\n");
}

TEST_F(DosFileTest, AppendTextCreatesThenAppendsWithCrLf) {
    ASSERT_TRUE(dos::append_text("log.txt", "one\n"));
    ASSERT_TRUE(dos::append_text("log.txt", "two\nthree\n"));
    EXPECT_EQ(read_file("log.txt"), "one\r\ntwo\r\nthree\r\n");
    std::filesystem::create_directory("dir");
    EXPECT_FALSE(dos::append_text("dir", "x\n"));
    EXPECT_FALSE(dos::append_text("missing/log.txt", "x\n"));
}

// Several writers appending at once, as nodes of a board share one log: each
// entry arrives whole, none cut into by another. Entries larger than a stdio
// buffer show a writer that sends an entry in pieces.
TEST_F(DosFileTest, AppendsOfSeveralWritersNeverInterleave) {
    constexpr int kWriters = 4;
    constexpr int kEntries = 100;
    constexpr std::size_t kLength = 6000;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([w] {
            // Each writer fills its entries with a letter of its own, so the first byte of a block
            // tells what the rest of the block has to be.
            std::string entry(kLength, static_cast<char>('a' + w));
            for (int i = 0; i < kEntries; ++i) dos::append_text("shared.log", entry + "\n");
        });
    for (auto& writer : writers) writer.join();
    std::string log = read_file("shared.log");
    // 4 writers with 100 entries of 6002 bytes make 2400800 bytes; a lost or short entry shows
    // here before the blocks are compared.
    ASSERT_EQ(log.size(), kWriters * kEntries * (kLength + 2));
    for (std::size_t at = 0; at < log.size(); at += kLength + 2) {
        std::string expected = std::string(kLength, log[at]) + "\r\n";
        ASSERT_EQ(log.compare(at, kLength + 2, expected), 0) << "entry at " << at;
    }
}

TEST_F(DosFileTest, ReplaceTextReplacesTheWholeFileAndLeavesNothingBeside) {
    // The old text is longer than the new, so a write over it without cutting the file would leave
    // a tail to see.
    write_file("Record.Tym", "an older and much longer record\r\n");
    ASSERT_TRUE(dos::replace_text("Record.Tym", "new\n"));
    EXPECT_EQ(read_file("Record.Tym"), "new\r\n");
    ASSERT_TRUE(dos::replace_text("Fresh.Tym", "first\n"));
    EXPECT_EQ(read_file("Fresh.Tym"), "first\r\n");
    EXPECT_EQ(names_in(), (std::vector<std::string>{"Fresh.Tym", "Record.Tym"}));
}

TEST_F(DosFileTest, ReplaceTextThatCannotBeWrittenReturnsFalseAndLeavesNoTrace) {
    std::filesystem::create_directory("Record.Tym");
    write_file("Record.Tym/inside", "kept");
    EXPECT_FALSE(dos::replace_text("Record.Tym", "new\n"));
    EXPECT_TRUE(std::filesystem::is_directory("Record.Tym"));
    EXPECT_EQ(read_file("Record.Tym/inside"), "kept");
    EXPECT_EQ(names_in(), (std::vector<std::string>{"Record.Tym"}));
    EXPECT_FALSE(dos::replace_text("missing/Record.Tym", "new\n"));
}

}  // namespace
