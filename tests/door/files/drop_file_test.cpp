/*
 * Checks how a board's drop file becomes the record of the caller. drop_file_path chooses a file
 * in a node directory by name, kind and time; drop_file_read then parses it into the globals
 * caller_info and drop_visit, or throws ProgramEnd when the file cannot be read. Because the
 * results land in globals, the fixture clears the caller's record before each test, and the checks
 * come after the read. The tables start from a valid set of lines, change one or two of them, and
 * compare a single field or the whole record.
 */
#include "door/files/drop_file.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "common/program_end.hpp"
#include "tests/door/files/temp_dir.hpp"

namespace {

using Lines = std::vector<std::string>;

const Lines kStandard = {"CORVALE BBS", "SYS",   "OP",           "COM2", "2400 BAUD,N,8,1", "0",
                         "JOHN",        "SMITH", "NEW YORK, NY", "1",    "50",              "45"};

class DropFileTest : public TempDirTest {
protected:
    // The code here clears caller_info but not drop_visit, so a test should look at drop_visit
    // only after a drop_file_read of its own.
    void SetUp() override {
        TempDirTest::SetUp();
        caller_info = CallerInfo{};
    }

    void read(const std::string& bytes) {
        write_file("DORINFO1.DEF", bytes);
        drop_file_read("DORINFO1.DEF");
    }

    // The message and code of the end, or {-1, ""} when the read returned.
    static ProgramEnd end_of_read(const std::string& path) {
        try {
            drop_file_read(path.c_str());
        } catch (const ProgramEnd& end) {
            return end;
        }
        return {-1, "", ""};
    }
};

// Every field of caller_info, as a drop file should leave it.
struct ExpectedCaller {
    std::int16_t com_port;
    std::int32_t baud_rate;
    const char* name;
    const char* location;
    // Runs against the graphics line: 1 means no ANSI, 0 means ANSI is on.
    std::int16_t ansi_off;
    std::int16_t security_level;
    std::int32_t minutes_left;
};

void expect_caller(const ExpectedCaller& expected) {
    EXPECT_EQ(caller_info.com_port, expected.com_port);
    EXPECT_EQ(caller_info.baud_rate, expected.baud_rate);
    EXPECT_STREQ(caller_info.name, expected.name);
    EXPECT_STREQ(caller_info.location, expected.location);
    EXPECT_EQ(caller_info.ansi_off, expected.ansi_off);
    EXPECT_EQ(caller_info.security_level, expected.security_level);
    EXPECT_EQ(caller_info.minutes_left, expected.minutes_left);
}

void expect_standard_caller() {
    expect_caller({2, 2400, "John Smith", "New York, Ny", 0, 50, 45});
}

TEST_F(DropFileTest, StandardFileWithCrLf) {
    read(joined(kStandard));
    expect_standard_caller();
}

TEST_F(DropFileTest, StandardFileWithLf) {
    read(joined(kStandard, "\n"));
    expect_standard_caller();
}

TEST_F(DropFileTest, StandardFileWithoutTheLastLineEnd) {
    std::string text = joined(kStandard);
    read(text.substr(0, text.size() - 2));
    expect_standard_caller();
}

enum class Field { kPort, kBaud, kName, kLocation, kAnsiOff, kLevel, kMinutes };

std::string field_text(Field field) {
    switch (field) {
    case Field::kPort: return std::to_string(caller_info.com_port);
    case Field::kBaud: return std::to_string(caller_info.baud_rate);
    case Field::kName: return caller_info.name;
    case Field::kLocation: return caller_info.location;
    case Field::kAnsiOff: return std::to_string(caller_info.ansi_off);
    case Field::kLevel: return std::to_string(caller_info.security_level);
    case Field::kMinutes: return std::to_string(caller_info.minutes_left);
    }
    return {};
}

// The standard file with some lines changed, and the one field to look at.
struct LineCase {
    const char* name;
    std::vector<std::pair<int, std::string>> changed;  // 1-based line, its text
    Field field;
    std::string expected;
};

class DropFileLine : public DropFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DropFileLine, GivesTheField) {
    Lines lines = kStandard;
    for (const auto& [line, text] : GetParam().changed) lines[line - 1] = text;
    read(joined(lines));
    EXPECT_EQ(field_text(GetParam().field), GetParam().expected);
}

// In LongNameCutAt35, these 30 letters, the blank and 4 letters of the last name fill the 35
// characters that a name may have.
const std::string k30A(30, 'A');

INSTANTIATE_TEST_SUITE_P(
    Lines, DropFileLine,
    ::testing::Values(
        LineCase{"Com0IsLocal", {{4, "COM0"}}, Field::kPort, "0"},
        LineCase{"Com10ReadsItsFourthCharacter", {{4, "COM10"}}, Field::kPort, "1"},
        LineCase{"PortWithoutDigit", {{4, "COMX"}}, Field::kPort, "0"},
        LineCase{"PortLineTooShort", {{4, "CO"}}, Field::kPort, "0"},
        LineCase{"Speed300", {{5, "300 BAUD"}}, Field::kBaud, "300"},
        LineCase{"Speed9600", {{5, "9600 BAUD,N,8,1"}}, Field::kBaud, "9600"},
        LineCase{"Speed19200", {{5, "19200 BAUD"}}, Field::kBaud, "19200"},
        LineCase{"Speed57600KeptWhole", {{5, "57600 BAUD,N,8,1"}}, Field::kBaud, "57600"},
        LineCase{"Speed115200CutAfterFiveCharacters", {{5, "115200"}}, Field::kBaud, "11520"},
        LineCase{"SpeedWithoutDigits", {{5, "LOCAL"}}, Field::kBaud, "0"},
        LineCase{"FirstNameStopsAtTheBlank", {{7, "MARY ANN"}}, Field::kName, "Mary Smith"},
        LineCase{"EmptyLastName", {{7, "MARY"}, {8, ""}}, Field::kName, "Mary "},
        LineCase{"NameProperCased", {{7, "jEAN-LUC"}, {8, "o.BRIEN"}}, Field::kName, "Jean-Luc O.Brien"},
        LineCase{"LongNameCutAt35", {{7, k30A}, {8, k30A}}, Field::kName,
                 "A" + std::string(29, 'a') + " Aaaa"},
        LineCase{"LocationKeepsInnerBlanks", {{9, "  SAN  JOSE "}}, Field::kLocation, "  San  Jose "},
        LineCase{"EmptyLocation", {{9, ""}}, Field::kLocation, ""},
        LineCase{"LocationOf78Characters", {{9, std::string(78, 'x')}}, Field::kLocation,
                 "X" + std::string(77, 'x')},
        LineCase{"GraphicsZeroTurnsAnsiOff", {{10, "0"}}, Field::kAnsiOff, "1"},
        LineCase{"GraphicsOne", {{10, "1"}}, Field::kAnsiOff, "0"},
        LineCase{"GraphicsTwo", {{10, "2"}}, Field::kAnsiOff, "0"},
        LineCase{"GraphicsEmpty", {{10, ""}}, Field::kAnsiOff, "0"},
        LineCase{"LevelAfterBlanks", {{11, " \t100"}}, Field::kLevel, "100"},
        LineCase{"MinutesNegative", {{12, "-3"}}, Field::kMinutes, "-3"},
        LineCase{"MinutesWithText", {{12, "45 minutes"}}, Field::kMinutes, "45"},
        LineCase{"MinutesNotANumber", {{12, "lots"}}, Field::kMinutes, "0"},
        LineCase{"MinutesHighest16Bit", {{12, "32767"}}, Field::kMinutes, "32767"},
        LineCase{"MinutesLowest16Bit", {{12, "-32768"}}, Field::kMinutes, "-32768"},
        LineCase{"MinutesAbove16BitsHeldAtTheTop", {{12, "32768"}}, Field::kMinutes, "32767"},
        LineCase{"MinutesUnlimitedHeldAtTheTop", {{12, "65535"}}, Field::kMinutes, "32767"},
        LineCase{"MinutesBeyond32BitsHeldAtTheTop", {{12, "4294967296"}}, Field::kMinutes, "32767"},
        LineCase{"MinutesBelow16BitsHeldAtTheBottom", {{12, "-32769"}}, Field::kMinutes, "-32768"},
        LineCase{"MinutesFarBelowHeldAtTheBottom", {{12, "-99999999999"}}, Field::kMinutes, "-32768"},
        // Control bytes of the board's text become '?', a UTF-8 C1 control one '?'.
        LineCase{"NameEscapeSequencesDefused", {{7, "EVE\x1b]2;OWNED\x07\x1b[5n"}}, Field::kName,
                 "Eve?]2;owned??[5n Smith"},
        LineCase{"NameC1ControlIsOneMark", {{8, "SMI\xc2\x9b" "5nTH"}}, Field::kName, "John Smi?5nth"},
        LineCase{"NameOtherHighBytesStay", {{8, "SM\xc2\xa0\xc2TH"}}, Field::kName, "John Sm\xc2\xa0\xc2th"},
        LineCase{"NameZeroByteAndDelete", {{7, std::string("JO\0H\x7fN", 6)}}, Field::kName, "Jo?h?n Smith"},
        LineCase{"LocationCarriageReturnAndBackspace", {{9, "NEW\rYORK\b\b\tNY"}}, Field::kLocation,
                 "New?york???ny"},
        LineCase{"LocationEndingInALoneC1Lead", {{9, "PARIS\xc2"}}, Field::kLocation, "Paris\xc2"}),
    [](const auto& info) { return std::string(info.param.name); });

// A sysop first name that the 19-character read cannot take whole leaves its
// rest as line 3, and every later line is read one further down.
TEST_F(DropFileTest, LongSysopFirstNameShiftsEveryLaterLine) {
    Lines lines = kStandard;
    lines[1] = std::string(25, 'S');
    lines[2] = "ROOT";
    read(joined(lines));
    // Port from "ROOT", speed from "COM2", names from "0" and "JOHN", the
    // location from "SMITH", graphics from "NEW YORK, NY".
    expect_caller({0, 0, "0 John", "Smith", 0, 1, 50});
}

struct ShiftCase {
    std::size_t sysop_name_length;
    std::int16_t security_level;
    std::int32_t minutes_left;
};

class SysopNameShift : public DropFileTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(SysopNameShift, ShiftsByTheReadsItTakes) {
    Lines lines = kStandard;
    lines[1] = std::string(GetParam().sysop_name_length, 'S');
    read(joined(lines, "\n"));
    EXPECT_EQ(caller_info.security_level, GetParam().security_level);
    EXPECT_EQ(caller_info.minutes_left, GetParam().minutes_left);
}

// 18 letters and the line end fit one read. At 19 the line end alone becomes the next line, so the
// level is read as 1 and the minutes as 50. 37 letters still take two reads, 19 and then 18 with
// the line end; 38 take three, and the level comes from NEW YORK, NY, which gives 0.
INSTANTIATE_TEST_SUITE_P(Lengths, SysopNameShift,
                         ::testing::Values(ShiftCase{18, 50, 45}, ShiftCase{19, 1, 50},
                                           ShiftCase{37, 1, 50}, ShiftCase{38, 0, 1}));

TEST_F(DropFileTest, FileOfFewerThanTwelveLinesLeavesTheMissingFieldsEmpty) {
    // Set after SetUp has cleared the record, so the old values have to be wiped by the read
    // itself.
    caller_info.minutes_left = 99;
    std::strcpy(caller_info.location, "stale");
    // Eight lines end with the last name, so location, graphics, level and minutes are the missing
    // ones; without a graphics line ANSI stays on.
    read(joined(Lines(kStandard.begin(), kStandard.begin() + 8)));
    expect_caller({2, 2400, "John Smith", "", 0, 0, 0});
}

TEST_F(DropFileTest, EmptyFileGivesEmptyFields) {
    read("");
    // The blank between first and last name is put in even when both are empty.
    EXPECT_STREQ(caller_info.name, " ");
    EXPECT_STREQ(caller_info.location, "");
    EXPECT_EQ(caller_info.com_port, 0);
    EXPECT_EQ(caller_info.minutes_left, 0);
}

// A 100 KB first line is read in 79-character pieces, one per line.
TEST_F(DropFileTest, HugeLineFillsEveryFieldWithItsPieces) {
    // 100000 letters make over 1200 pieces, so the read has its twelve lines long before the
    // standard ones that follow. The name keeps 35 letters, the location 78.
    read(std::string(100000, 'q') + "\r\n" + joined(kStandard));
    EXPECT_EQ(caller_info.com_port, 0);
    EXPECT_EQ(caller_info.baud_rate, 0);
    EXPECT_STREQ(caller_info.name, ("Q" + std::string(34, 'q')).c_str());
    EXPECT_STREQ(caller_info.location, ("Q" + std::string(77, 'q')).c_str());
    EXPECT_EQ(caller_info.minutes_left, 0);
}

TEST_F(DropFileTest, BinaryFilesNeverOverrunTheFields) {
    std::mt19937 random(1234);
    for (int round = 0; round < 50; ++round) {
        std::string bytes(1 + random() % 3000, '\0');
        // Roughly one byte in seven becomes a line end, which keeps lines short enough for the
        // later fields to get bytes of their own.
        for (char& byte : bytes) byte = static_cast<char>(random() % 7 == 0 ? '\n' : random());
        read(bytes);
        // Comes before strlen: the closing zero has to lie inside the array, or strlen would run
        // past its end. ASSERT stops the test at once.
        ASSERT_NE(std::memchr(caller_info.name, '\0', sizeof caller_info.name), nullptr);
        ASSERT_LE(std::strlen(caller_info.name), 35u);
        ASSERT_LE(std::strlen(caller_info.location), 78u);
        ASSERT_LE(caller_info.com_port, 9);
        ASSERT_GE(caller_info.com_port, 0);
        ASSERT_LE(caller_info.ansi_off, 1);
    }
}

const std::string kOops = "\n\n\bOops!  Brakmor could NOT read ";
const std::string kPlease =
    ".  Please be sure you are running Corvale correctly by reading the documentation.\n\n";

TEST_F(DropFileTest, FileThatCannotBeReadEndsTheProgram) {
    std::filesystem::create_directory("node");
    // A directory with the name of a drop file exists but cannot be read as one, and has to end
    // the program the same way as a missing file.
    std::filesystem::create_directory("node/DORINFO1.DEF");
    for (const std::string path : {"missing/DORINFO1.DEF", "node/DORINFO1.DEF"}) {
        ProgramEnd end = end_of_read(path);
        EXPECT_EQ(end.code, 1) << path;
        EXPECT_EQ(end.message, kOops + path + kPlease);
    }
}

TEST_F(DropFileTest, MissingNodeFileIsNamedAsDorinfo1) {
    std::filesystem::create_directory("node");
    ProgramEnd end = end_of_read(drop_file_path("node"));
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(end.message, kOops + "node/DORINFO1.DEF" + kPlease);
}

// The files in the node directory, and the path the argument "node" gives.
struct PathCase {
    const char* name;
    std::vector<std::string> files;
    std::string expected;
};

class DropFilePath : public DropFileTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DropFilePath, FindsTheNodesFile) {
    std::filesystem::create_directory("node");
    // The files are empty, because the choice goes by names and times and not by content. Written
    // one right after another, they count as one visit.
    for (const auto& file : GetParam().files) write_file("node/" + file, "");
    EXPECT_EQ(drop_file_path("node"), GetParam().expected);
}

// Among DORINFO files, number 1 comes first; without it, a file is taken only when it is the
// single match for DORINFO?.DEF. Two matches decide nothing, so the path falls back to
// DORINFO1.DEF, although that file is not there. Names with two digits or an underscore do not
// match.
INSTANTIATE_TEST_SUITE_P(
    Directories, DropFilePath,
    ::testing::Values(
        PathCase{"Dorinfo1", {"DORINFO1.DEF"}, "node/DORINFO1.DEF"},
        PathCase{"LowerCase", {"dorinfo1.def"}, "node/dorinfo1.def"},
        PathCase{"Dorinfo1BeforeOthers", {"DORINFO1.DEF", "DORINFO2.DEF"}, "node/DORINFO1.DEF"},
        PathCase{"SingleNodeFile", {"DORINFO2.DEF"}, "node/DORINFO2.DEF"},
        PathCase{"SingleLetterNodeFile", {"dorinfoa.def", "notes.txt"}, "node/dorinfoa.def"},
        PathCase{"TwoNodeFiles", {"DORINFO2.DEF", "DORINFO3.DEF"}, "node/DORINFO1.DEF"},
        PathCase{"NotANodeFile", {"DORINFO10.DEF", "DORINFO_.DEF"}, "node/DORINFO1.DEF"},
        PathCase{"Empty", {}, "node/DORINFO1.DEF"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a regular file, or a link to one, is a node's file: a directory of
// that name is not, and a link to one is not either.
TEST_F(DropFileTest, TheSingleNodeFileIsARegularFileOrALinkToOne) {
    std::filesystem::create_directory("node");
    std::filesystem::create_directory("node/DORINFO3.DEF");
    std::filesystem::create_directory_symlink("DORINFO3.DEF", "node/DORINFO4.DEF");
    write_file("elsewhere.def", "");
    // The target of a link is read from the directory the link is in, hence the ../ here and the
    // bare name above.
    std::filesystem::create_symlink("../elsewhere.def", "node/DORINFO2.DEF");
    EXPECT_EQ(drop_file_path("node"), "node/DORINFO2.DEF");
    write_file("node/DORINFO5.DEF", "");
    EXPECT_EQ(drop_file_path("node"), "node/DORINFO1.DEF");  // two of them: neither is the one
}

TEST_F(DropFileTest, StarMeansTheCurrentDirectory) {
    EXPECT_EQ(drop_file_path("*"), "DORINFO1.DEF");
    write_file("Dorinfo1.Def", joined(kStandard));
    // The star at the start is what counts: the text after it is ignored and the spelling on disk
    // is returned.
    EXPECT_EQ(drop_file_path("*nodes"), "Dorinfo1.Def");
    drop_file_read(drop_file_path("*").c_str());
    expect_standard_caller();
}

TEST_F(DropFileTest, LongPathIsNotCut) {
    std::string dir = std::string(60, 'd') + "/" + std::string(60, 'e');
    std::filesystem::create_directories(dir);
    write_file(dir + "/DORINFO1.DEF", joined(kStandard, "\n"));
    std::string path = drop_file_path(dir.c_str());
    // Two names of 60, two slashes and the 12 characters of the file name make a path of 134
    // characters.
    EXPECT_EQ(path, dir + "/DORINFO1.DEF");
    drop_file_read(path.c_str());
    expect_standard_caller();
}

// The other kinds of drop file, each written whole, and the record it gives.
const Lines kCorvaleDoor32 = {"2", "7", "115200", "Corvale BBS 2.0", "12", "mary ann o'neil", "Mazza",
                              "60", "33", "1", "4"};

// A 52-line DOOR.SYS as a board writes it; line 14 is the password.
Lines door_sys_lines() {
    Lines lines(52, "0");
    lines[0] = "COM2:";
    lines[1] = "38400";
    lines[4] = "19200";
    lines[9] = "MARY  ANN SMITH";
    lines[10] = "SAN JOSE, CA";
    lines[13] = "SECRET PASSWORD";
    lines[14] = "40";
    lines[17] = "1500";
    lines[18] = "25";
    lines[19] = "GR";
    lines[41] = "120";
    return lines;
}

struct KindCase {
    const char* name;
    const char* file;
    Lines lines;
    ExpectedCaller caller;
    DropKind kind;
    std::int32_t port_speed;
    std::int32_t comm_type;
    std::int32_t comm_handle;
};

class OtherDropFile : public DropFileTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(OtherDropFile, GivesTheCallerRecord) {
    std::filesystem::create_directory("node");
    write_file(std::string("node/") + GetParam().file, joined(GetParam().lines));
    const std::string path = drop_file_path("node");
    EXPECT_EQ(path, std::string("node/") + GetParam().file);
    drop_file_read(path.c_str());
    expect_caller(GetParam().caller);
    EXPECT_EQ(drop_visit.kind, GetParam().kind);
    EXPECT_EQ(drop_visit.path, path);
    EXPECT_EQ(drop_visit.port_speed, GetParam().port_speed);
    EXPECT_EQ(drop_visit.comm_type, GetParam().comm_type);
    EXPECT_EQ(drop_visit.comm_handle, GetParam().comm_handle);
}

Lines first_lines(const Lines& lines, std::size_t count) {
    // count may not be larger than the number of lines, as the end iterator would then lie past
    // the vector. The cast gives the signed type that iterator arithmetic expects.
    return Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
}

const std::string k40B(40, 'b');
// KindCase keeps only a pointer to this text, so it has to be a named string; a temporary's text
// would be gone once the case is built.
const std::string kCut40B = "B" + std::string(34, 'b');

INSTANTIATE_TEST_SUITE_P(
    Kinds, OtherDropFile,
    ::testing::Values(
        KindCase{"Door32Socket", "DOOR32.SYS", kCorvaleDoor32, {1, 115200, "Mary Ann O'neil", "", 0, 60, 33},
                 DropKind::door32, 115200, 2, 7},
        KindCase{"Door32LocalLowerCase", "door32.sys", with_line(kCorvaleDoor32, 1, "0"),
                 {0, 115200, "Mary Ann O'neil", "", 0, 60, 33}, DropKind::door32, 115200, 0, 7},
        KindCase{"Door32Serial", "Door32.Sys", with_line(kCorvaleDoor32, 1, "1"),
                 {1, 115200, "Mary Ann O'neil", "", 0, 60, 33}, DropKind::door32, 115200, 1, 7},
        KindCase{"Door32AsciiIsNoAnsi", "DOOR32.SYS", with_line(kCorvaleDoor32, 10, "0"),
                 {1, 115200, "Mary Ann O'neil", "", 1, 60, 33}, DropKind::door32, 115200, 2, 7},
        KindCase{"Door32LongNameCutAt35", "DOOR32.SYS", with_line(kCorvaleDoor32, 6, k40B),
                 {1, 115200, kCut40B.c_str(), "", 0, 60, 33}, DropKind::door32, 115200, 2, 7},
        KindCase{"Door32MinutesHeldTo16Bits", "DOOR32.SYS", with_line(kCorvaleDoor32, 9, "65535"),
                 {1, 115200, "Mary Ann O'neil", "", 0, 60, 32767}, DropKind::door32, 115200, 2, 7},
        KindCase{"Door32NameWithoutControlBytes", "DOOR32.SYS",
                 with_line(kCorvaleDoor32, 6, "EVE\x1b]2;X\x07 \xc2\x9b"),
                 {1, 115200, "Eve?]2;x? ?", "", 0, 60, 33}, DropKind::door32, 115200, 2, 7},
        KindCase{"Door32NulInANameEndsNoLine", "DOOR32.SYS", with_line(kCorvaleDoor32, 6, std::string("AL\0BERT", 7)),
                 {1, 115200, "Al?bert", "", 0, 60, 33}, DropKind::door32, 115200, 2, 7},
        KindCase{"DoorSysLocationWithoutControlBytes", "DOOR.SYS", with_line(door_sys_lines(), 11, "SAN\bJOSE\x7f"),
                 {2, 38400, "Mary  Ann Smith", "San?jose?", 0, 40, 25}, DropKind::door_sys, 19200, -1, -1},
        KindCase{"Door32OfSevenLinesOnly", "DOOR32.SYS", first_lines(kCorvaleDoor32, 7),
                 {1, 115200, "Mary Ann O'neil", "", 0, 0, 0}, DropKind::door32, 115200, 2, 7},
        KindCase{"DoorSys", "DOOR.SYS", door_sys_lines(),
                 {2, 38400, "Mary  Ann Smith", "San Jose, Ca", 0, 40, 25}, DropKind::door_sys, 19200, -1, -1},
        KindCase{"DoorSysOf31Lines", "door.sys", first_lines(door_sys_lines(), 31),
                 {2, 38400, "Mary  Ann Smith", "San Jose, Ca", 0, 40, 25}, DropKind::door_sys, 19200, -1, -1},
        KindCase{"DoorSysCom0IsLocal", "DOOR.SYS", with_line(door_sys_lines(), 1, "COM0:"),
                 {0, 38400, "Mary  Ann Smith", "San Jose, Ca", 0, 40, 25}, DropKind::door_sys, 19200, -1, -1},
        KindCase{"DoorSysUnlockedPortTakesTheCallersSpeed", "DOOR.SYS", with_line(door_sys_lines(), 5, "N"),
                 {2, 38400, "Mary  Ann Smith", "San Jose, Ca", 0, 40, 25}, DropKind::door_sys, 38400, -1, -1},
        KindCase{"DoorSysNgIsNoAnsi", "DOOR.SYS", with_line(door_sys_lines(), 20, "NG"),
                 {2, 38400, "Mary  Ann Smith", "San Jose, Ca", 1, 40, 25}, DropKind::door_sys, 19200, -1, -1},
        KindCase{"DoorSysSevenBitIsAnsi", "DOOR.SYS", with_line(door_sys_lines(), 20, "7E"),
                 {2, 38400, "Mary  Ann Smith", "San Jose, Ca", 0, 40, 25}, DropKind::door_sys, 19200, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Which file a directory of several kinds gives, written at once: DOOR32.SYS,
// then DOOR.SYS, then the DORINFO file.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DropFilePath,
    ::testing::Values(
        PathCase{"Door32BeforeDorinfo", {"DOOR32.SYS", "DORINFO1.DEF"}, "node/DOOR32.SYS"},
        PathCase{"Door32BeforeNodeFileAndDoorSys", {"DOOR32.SYS", "DORINFOA.DEF", "DOOR.SYS"}, "node/DOOR32.SYS"},
        PathCase{"DoorSysBeforeDorinfo", {"dorinfo1.def", "DOOR.SYS"}, "node/DOOR.SYS"},
        PathCase{"Door32BeforeDoorSys", {"DOOR.SYS", "door32.sys"}, "node/door32.sys"},
        PathCase{"DoorSysAlone", {"Door.Sys"}, "node/Door.Sys"},
        PathCase{"TwoNodeFilesThenDoorSys", {"DORINFO2.DEF", "DORINFO3.DEF", "DOOR.SYS"}, "node/DOOR.SYS"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sets of drop files left by several visits: each file, when it was written
// (seconds), and the file this visit reads, with the caller it names.
struct DropSetCase {
    const char* name;
    std::vector<std::pair<std::string, double>> files;
    std::string expected;
    const char* caller;
    // 2 shows that DOOR32.SYS was read, -1 that it was one of the other kinds.
    std::int32_t comm_type;
};

// Each kind names a caller of its own; a DORINFO file says COM0, as a board
// that hands its socket over only in DOOR32.SYS writes it.
std::string drop_file_of(const std::string& name) {
    Lines dorinfo = kStandard;
    dorinfo[3] = "COM0";
    Lines door_sys(52, "0");
    door_sys[9] = "DOOR SYS";
    if (dos::name_matches(name, "DOOR32.SYS")) return joined(with_line(kCorvaleDoor32, 6, "Thirty Two"));
    if (dos::name_matches(name, "DOOR.SYS")) return joined(door_sys);
    if (dos::name_matches(name, "DORINFO?.DEF")) return joined(dorinfo);
    return "a file of another kind\r\n";
}

class DropFileSet : public DropFileTest, public ::testing::WithParamInterface<DropSetCase> {};

TEST_P(DropFileSet, TheNewestVisitsFileIsRead) {
    std::filesystem::create_directory("node");
    for (const auto& [file, written] : GetParam().files) {
        write_file("node/" + file, drop_file_of(file));
        // The time is set after the writing, which would otherwise replace it with the present
        // one.
        set_modified("node/" + file, written);
    }
    const std::string path = drop_file_path("node");
    EXPECT_EQ(path, "node/" + GetParam().expected);
    drop_file_read(path.c_str());
    EXPECT_STREQ(caller_info.name, GetParam().caller);
    EXPECT_EQ(drop_visit.comm_type, GetParam().comm_type);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, DropFileSet,
    ::testing::Values(
        DropSetCase{"NewerDoorSysOverLeftovers", {{"DORINFO1.DEF", 0}, {"DOOR32.SYS", 400}, {"DOOR.SYS", 1000}},
                    "DOOR.SYS", "Door Sys", -1},
        DropSetCase{"NewerDorinfoOverLeftovers", {{"DOOR32.SYS", 0}, {"DOOR.SYS", 0}, {"DORINFO1.DEF", 60}},
                    "DORINFO1.DEF", "John Smith", -1},
        DropSetCase{"NewerDoor32OverLeftovers", {{"DORINFO1.DEF", 0}, {"DOOR.SYS", 5}, {"DOOR32.SYS", 10}},
                    "DOOR32.SYS", "Thirty Two", 2},
        DropSetCase{"MaximusSetOfFour",
                    {{"Dorinfo1.Def", 100}, {"Door.Sys", 100.2}, {"Chain.Txt", 100.4}, {"door32.sys", 100.6}},
                    "door32.sys", "Thirty Two", 2},
        DropSetCase{"MaximusSetDoor32WrittenFirst",
                    {{"door32.sys", 100}, {"Door.Sys", 100.5}, {"Chain.Txt", 101}, {"Dorinfo1.Def", 101.9}},
                    "door32.sys", "Thirty Two", 2},
        DropSetCase{"TwoSecondsApartIsOneVisit", {{"DOOR32.SYS", 100}, {"DORINFO1.DEF", 102}},
                    "DOOR32.SYS", "Thirty Two", 2},
        DropSetCase{"MoreThanTwoSecondsApartIsALeftover", {{"DOOR32.SYS", 100}, {"DORINFO1.DEF", 102.001}},
                    "DORINFO1.DEF", "John Smith", -1},
        DropSetCase{"NewerNodeFileOverALeftoverDoor32", {{"DOOR32.SYS", 0}, {"DORINFO4.DEF", 30}},
                    "DORINFO4.DEF", "John Smith", -1},
        DropSetCase{"TiesOfAllThree", {{"DORINFO1.DEF", 7}, {"DOOR.SYS", 7}, {"DOOR32.SYS", 7}},
                    "DOOR32.SYS", "Thirty Two", 2},
        DropSetCase{"TieOfDoorSysAndDorinfo", {{"DORINFO1.DEF", 7}, {"DOOR.SYS", 7}}, "DOOR.SYS", "Door Sys", -1},
        DropSetCase{"Door32Alone", {{"DOOR32.SYS", 3}}, "DOOR32.SYS", "Thirty Two", 2},
        DropSetCase{"DoorSysAloneAndOld", {{"DOOR.SYS", -100000}}, "DOOR.SYS", "Door Sys", -1},
        DropSetCase{"DorinfoAlone", {{"DORINFO1.DEF", 3}}, "DORINFO1.DEF", "John Smith", -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A name as DOOR32.SYS (line 6) or DOOR.SYS (line 10) gives it: kept as the
// board wrote it when it has both cases, else capitalised word by word; cut
// to 35 bytes between UTF-8 characters.
struct NameCase {
    const char* name;
    const char* file;
    std::string line;
    std::string expected;
};

class DropFileName : public DropFileTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DropFileName, IsTheBoardsSpellingOrCapitalised) {
    // The two kinds keep the name in different lines, 6 and 10, so the kind decides both the set
    // of lines and the one to change.
    const bool door32 = std::string(GetParam().file) == "DOOR32.SYS";
    const Lines lines =
        door32 ? with_line(kCorvaleDoor32, 6, GetParam().line) : with_line(door_sys_lines(), 10, GetParam().line);
    write_file(GetParam().file, joined(lines));
    drop_file_read(GetParam().file);
    EXPECT_EQ(std::string(caller_info.name), GetParam().expected);
}

// 33 bytes leave room for two more, and the capital with small letters makes it mixed case, so
// nothing is capitalised on the way.
const std::string k33Mixed = "Ab" + std::string(31, 'b');

// With one b added, 34 bytes are taken and a two-byte character would end at 36, so all of it is
// dropped and 34 remain; the three-byte one after 33 bytes goes the same way. Lone \xa9 bytes
// begin no character, so each counts as one and two of the three fit. Capitalising starts anew
// after a blank or a hyphen but not after an apostrophe, which gives O'brien.
INSTANTIATE_TEST_SUITE_P(
    Names, DropFileName,
    ::testing::Values(
        NameCase{"Door32MixedCaseKept", "DOOR32.SYS", "Mary-Jo O'Brien McKay", "Mary-Jo O'Brien McKay"},
        NameCase{"DoorSysMixedCaseKept", "DOOR.SYS", "Mary-Jo O'Brien McKay", "Mary-Jo O'Brien McKay"},
        NameCase{"Door32SmallLettersCapitalised", "DOOR32.SYS", "mary-jo o'brien mckay", "Mary-Jo O'brien Mckay"},
        NameCase{"DoorSysCapitalsCapitalised", "DOOR.SYS", "MARY-JO O'BRIEN MCKAY", "Mary-Jo O'brien Mckay"},
        NameCase{"MixedCaseWithUtf8Kept", "DOOR32.SYS", "Jos\xc3\xa9 M\xc3\xbcller", "Jos\xc3\xa9 M\xc3\xbcller"},
        NameCase{"NoLettersUnchanged", "DOOR.SYS", "1234 ?!", "1234 ?!"},
        NameCase{"MixedCaseCutAt35Bytes", "DOOR32.SYS", k33Mixed + "bbbbb", k33Mixed + "bb"},
        NameCase{"TwoByteCharacterThatFitsIsKept", "DOOR32.SYS", k33Mixed + "\xc3\xa9x", k33Mixed + "\xc3\xa9"},
        NameCase{"TwoByteCharacterAcrossTheCutGoes", "DOOR32.SYS", k33Mixed + "b\xc3\xa9", k33Mixed + "b"},
        NameCase{"ThreeByteCharacterAcrossTheCutGoes", "DOOR.SYS", k33Mixed + "\xe2\x82\xac", k33Mixed},
        NameCase{"HighBytesOfNoSequenceCountAlone", "DOOR32.SYS", k33Mixed + "\xa9\xa9\xa9", k33Mixed + "\xa9\xa9"}),
    [](const auto& info) { return std::string(info.param.name); });

// The password of line 14 never reaches a field, however the lines around
// it are changed.
TEST_F(DropFileTest, DoorSysPasswordIsInNoField) {
    Lines lines = door_sys_lines();
    lines[13] = "HUNTER2";
    write_file("DOOR.SYS", joined(lines, "\n"));
    drop_file_read("DOOR.SYS");
    const std::string record = std::string(caller_info.name) + caller_info.location;
    EXPECT_EQ(record.find("HUNTER2"), std::string::npos);
    // Text in capitals is capitalised word by word on its way into the name or the location, so
    // the password has to be looked for in that spelling as well.
    EXPECT_EQ(record.find("Hunter2"), std::string::npos);
    // The line right after the password is still read as the level, so the password line is passed
    // over but keeps its place in the count.
    EXPECT_EQ(caller_info.security_level, 40);
}

}  // namespace
