// Visits under the drop files of today's boards: DOOR32.SYS naming its own
// line, and the minutes handed back through MODUSER.DAT or DOOR.SYS.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/hunter.hpp"
#include "tests/e2e/visit_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Lines = std::vector<std::string>;

const std::string kTelnetRequests = "\xff\xfd\x01\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s;

Lines door32_sys(const std::string& comm_type, const std::string& handle) {
    return {comm_type, handle, "115200", "Test Board 1.0", "7", "JOHN SMITH", "Johnny", "50", "45", "1", "2"};
}

// A 52-line DOOR.SYS for John Smith on COM1 with 45 minutes and a bank of
// 100; line 14 is his password.
Lines door_sys() {
    Lines lines(52, "N");
    const std::pair<int, const char*> filled[] = {
        {1, "COM1:"}, {2, "57600"}, {3, "8"}, {4, "1"}, {5, "57600"}, {10, "JOHN SMITH"},
        {11, "NEW YORK, NY"}, {12, "555-1234"}, {14, "OPEN SESAME"}, {15, "50"}, {16, "12"},
        {17, "01/02/26"}, {18, "2700"}, {19, "45"}, {20, "GR"}, {21, "24"}, {42, "100"}};
    for (const auto& [line, text] : filled)
        lines[line - 1] = text;
    return lines;
}

std::string dos_text(const Lines& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

testing::AssertionResult at_prompt(DoorRun& run) {
    if (auto started = run.start(); !started)
        return started;
    return run.wait_caller_text(kPrompt);
}

// The minutes of the time record, or -1000 when there is none.
int recorded_minutes(const DoorRun& run) {
    const std::string record = run.node().read("Corvale.Tym").value_or("");
    const auto at = record.find("TIME = ");
    return at == std::string::npos ? -1000 : std::stoi(record.substr(at + 7));
}

// One hunt from the menu: a shot with gun 6, the hunt forfeited, the
// summary left. Returns what it gave or took by the log's last hunt entry.
int hunt_one_shot(DoorRun& run) {
    run.caller_type(" ");
    EXPECT_TRUE(run.wait_caller_text("Type the number of the gun to fire."));
    run.caller_type("6");
    run.pause(300ms);
    run.caller_type("F");
    EXPECT_TRUE(run.wait_caller_text("Press a key when finished viewing this summary"));
    run.caller_type(" ");
    EXPECT_TRUE(run.wait_caller_text(kPrompt));
    return last_one_shot_hunt_credit(run.node().read("Brakmor.Log").value_or(""), kPricePerShot);
}

// A DOOR32.SYS line: which descriptor and setting the door plays on.
struct Door32Case {
    const char* name;
    CallerLine line;
    const char* comm_type;
    const char* handle;
    bool set_com1;
    bool strips_telnet;
};

void PrintTo(const Door32Case& c, std::ostream* out) {
    *out << c.name;
}

class Door32Line : public testing::TestWithParam<Door32Case> {};

// The caller plays on the line the drop file names, sees no telnet offer,
// and on a socket the telnet commands his client sends never become keys
// (an 0xFF taken as a key would start a hunt instead of quitting).
TEST_P(Door32Line, TheCallerPlaysOnIt) {
    DoorSetup setup;
    setup.line = GetParam().line;
    setup.set_com1 = GetParam().set_com1;
    setup.drop_file_name = "door32.sys";
    setup.drop_file = door32_sys(GetParam().comm_type, GetParam().handle);
    DoorRun run(setup);
    ASSERT_TRUE(at_prompt(run));
    EXPECT_TRUE(run.wait_sysop_text("'John Smith' from '' on at 115200bps - COM1"));
    EXPECT_EQ(run.caller_bytes().find('\xff'), std::string::npos) << "no telnet sent";
    EXPECT_EQ(run.caller_bytes().rfind("\x1b[2J\x1b[H", 0), 0u);
    if (GetParam().strips_telnet)
        run.caller_type(kTelnetRequests);
    run.caller_type("q");
    ASSERT_TRUE(run.wait_caller_text("Returning you to the BBS"));
    ASSERT_TRUE(run.exits_with(0));
    EXPECT_EQ(run.node().read("Corvale.Tym"), time_record("John Smith", 44));
    EXPECT_EQ(run.caller_bytes().find('\xff'), std::string::npos) << "no telnet answered";
}

INSTANTIATE_TEST_SUITE_P(
    Door, Door32Line,
    testing::Values(Door32Case{"SocketWithoutSetting", CallerLine::socket, "2", "3", false, true},
                    Door32Case{"ClosedHandleFallsBackToCom1", CallerLine::pty, "2", "9", true, false},
                    Door32Case{"NoHandleFallsBackToCom1", CallerLine::pty, "2", "-1", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Door32Local, CommTypeZeroIsALocalRun) {
    DoorSetup setup;
    setup.set_com1 = false;
    setup.drop_file_name = "DOOR32.SYS";
    setup.drop_file = door32_sys("0", "3");
    DoorRun run(setup);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_sysop_text(kPrompt));
    EXPECT_EQ(run.caller_bytes(), "");
    run.sysop_type("q");
    ASSERT_TRUE(run.exits_with(0));
    EXPECT_EQ(run.node().read("Corvale.Tym"), time_record("John Smith", 44));
}

// How a hand-back visit ends.
enum class End { won, lost, dropped };

struct HandbackCase {
    const char* name;
    bool door32;  // DOOR32.SYS on a socket, else DOOR.SYS on a pty
    End end;
};

void PrintTo(const HandbackCase& c, std::ostream* out) {
    *out << c.name;
}

class Handback : public testing::TestWithParam<HandbackCase> {
protected:
    // Plays the visit to its end; returns the credit it should hand back.
    int play(DoorRun& run) {
        const End end = GetParam().end;
        if (end == End::dropped) {
            run.hang_up();
            EXPECT_TRUE(run.exits_with(2));
            return 0;
        }
        EXPECT_TRUE(run.wait_sysop_text("TimeLeft = 44")) << "the first prompt's minute";
        int credit = end == End::won ? hunt_one_shot(run) : 0;
        // The sysop's keys at the menu: enough up for a win whatever the
        // shot did, or two down.
        const int keys = end == End::won ? 4 : 2;
        const int before = time_left(run);
        for (int i = 0; i < keys; ++i)
            run.sysop_press(end == End::won ? SysopKey::up : SysopKey::down);
        credit += end == End::won ? keys : -keys;
        EXPECT_TRUE(run.wait_sysop_text("TimeLeft = " + std::to_string(before + (end == End::won ? keys : -keys))));
        EXPECT_EQ(end == End::won, credit > 0);
        run.caller_type("q");
        EXPECT_TRUE(run.wait_caller_text("Returning you to the BBS"));
        EXPECT_TRUE(run.exits_with(0));
        return credit;
    }
};

// The credit is what play and the sysop gave or took, never the minute the
// first prompt charged; a dropped line hands back nothing, and an earlier
// caller's MODUSER.DAT is gone.
TEST_P(Handback, TheBoardsFileGetsTheCredit) {
    DoorSetup setup;
    setup.extra_env = {"BRAKMOR_HANDBACK=1"};
    if (GetParam().door32) {
        setup.line = CallerLine::socket;
        setup.set_com1 = false;
        setup.drop_file_name = "DOOR32.SYS";
        setup.drop_file = door32_sys("2", "3");
    } else {
        setup.drop_file_name = "DOOR.SYS";
        setup.drop_file = door_sys();
    }
    DoorRun run(setup);
    run.node().write_dos_file("MODUSER.DAT", {"", "", "", "", "", "", "", "", "99"});
    ASSERT_TRUE(at_prompt(run));
    const int credit = play(run);
    const int left = recorded_minutes(run);
    const bool dropped = GetParam().end == End::dropped;
    if (GetParam().door32) {
        EXPECT_EQ(run.node().read("MODUSER.DAT"),
                  dropped ? std::nullopt : std::optional(dos_text({"", "", "", "", "", "", "", "", std::to_string(credit)})));
        EXPECT_EQ(run.node().read("DOOR32.SYS"), dos_text(door32_sys("2", "3")));
        return;
    }
    Lines expected = door_sys();
    if (!dropped) {
        EXPECT_GE(left, 44 + credit - 1) << "at most one more idle minute";
        expected[17] = std::to_string(2700 + credit * 60);
        expected[18] = std::to_string(45 + credit);
        expected[41] = std::to_string(100 + credit);
    }
    EXPECT_EQ(run.node().read("DOOR.SYS"), dos_text(expected));
    EXPECT_EQ(run.node().read("MODUSER.DAT"), dos_text({"", "", "", "", "", "", "", "", "99"})) << "not DOOR.SYS's";
}

INSTANTIATE_TEST_SUITE_P(Door, Handback,
                         testing::Values(HandbackCase{"Door32Won", true, End::won},
                                         HandbackCase{"Door32Lost", true, End::lost},
                                         HandbackCase{"Door32Dropped", true, End::dropped},
                                         HandbackCase{"DoorSysWon", false, End::won},
                                         HandbackCase{"DoorSysLost", false, End::lost},
                                         HandbackCase{"DoorSysDropped", false, End::dropped}),
                         [](const auto& info) { return std::string(info.param.name); });

// A MODUSER.DAT that cannot be replaced (a directory in its place): the
// caller is told, and the visit still ends normally with its record.
TEST(HandbackFailure, IsShownAndTheVisitEndsNormally) {
    DoorSetup setup;
    setup.extra_env = {"BRAKMOR_HANDBACK=1"};
    setup.line = CallerLine::socket;
    setup.set_com1 = false;
    setup.drop_file_name = "DOOR32.SYS";
    setup.drop_file = door32_sys("2", "3");
    DoorRun run(setup);
    std::filesystem::create_directories(run.node().node() / "MODUSER.DAT" / "kept");
    ASSERT_TRUE(at_prompt(run));
    run.caller_type("q");
    ASSERT_TRUE(run.wait_caller_text("Unable to hand the time change back to the BBS!"));
    ASSERT_TRUE(run.wait_caller_text("Returning you to the BBS"));
    ASSERT_TRUE(run.exits_with(0));
    EXPECT_EQ(run.node().read("Corvale.Tym"), time_record("John Smith", 44));
}

}  // namespace
}  // namespace e2e
