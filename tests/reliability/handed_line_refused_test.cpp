// A DOOR32.SYS handle that is open but of another kind than its comm type
// says ends the start with exit 1: the console says why, the system log
// gets what and which handle, and nothing is written in the node.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/door_run.hpp"

namespace e2e {
namespace {

TEST(HandedLineRefused, ASocketForASerialLineIsAStartUpFailure) {
    DoorSetup setup;
    setup.line = CallerLine::socket;
    setup.set_com1 = false;
    setup.drop_file_name = "DOOR32.SYS";
    setup.drop_file = std::vector<std::string>{"1", "3", "115200", "Test Board 1.0", "7", "JOHN SMITH",
                                               "Johnny", "50", "45", "1", "2"};
    DoorRun run(setup);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.exits_with(1));
    EXPECT_TRUE(run.wait_sysop_text("DOOR32.SYS hands over descriptor 3, which is no terminal or serial device."));
    EXPECT_NE(run.door_stderr().find("DOOR32.SYS handle 3 (comm type 1) is no terminal or serial device"),
              std::string::npos)
        << run.report();
    EXPECT_EQ(run.node().file_names(), (std::vector<std::string>{"Brakmor.Cfg", "DOOR32.SYS"}));
}

}  // namespace
}  // namespace e2e
