// Start-up failures as the board sees them: the message on the sysop's
// console after the program has put the terminal back, and exit code 1.

#include <gtest/gtest.h>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"

namespace e2e {
namespace {

constexpr const char* kUsage[] = {
    "Oops!  The correct way to run Brakmor is to pass the parameter to DORINFO1.DEF.",
    "  However, if DORINFO1.DEF is in the current directory, simply pass an",
    "  asterisk (*).  For more information on DORINFO1.DEF, read your BBS's",
    "  documention.  For extra help, refer to the Brakmor documentation.",
    "  day.",
};

struct StartupFailure {
    const char* name;
    std::vector<std::string> expected;  // "{node}" stands for the node directory
    void (*arrange)(DoorSetup&);
    const char* caller_sees;  // nullptr when the caller is told nothing
};

std::vector<std::string> usage() {
    return {std::begin(kUsage), std::end(kUsage)};
}

const StartupFailure kFailures[] = {
    {"no_argument", usage(), [](DoorSetup& s) { s.args = std::vector<std::string>{}; }, nullptr},
    {"two_arguments", usage(), [](DoorSetup& s) { s.args = std::vector<std::string>{".", "."}; }, nullptr},
    {"missing_drop_file",
     {"Oops!  Brakmor could NOT read {node}/DORINFO1.DEF.",
      "  Please be sure you are running Corvale correctly by reading the documentation."},
     [](DoorSetup& s) { s.drop_file.reset(); }, nullptr},
    {"line_cannot_be_opened", {"Doesn't seem to be a FOSSIL around...  Aborting..."},
     [](DoorSetup& s) { s.com1 = "/nonexistent"; }, nullptr},
    {"caller_without_ansi", {"You must have ANSI to use this door!!"},
     [](DoorSetup& s) { (*s.drop_file)[9] = "0"; }, "You must have ANSI to use this door!!"},
};

std::string with_node(std::string text, const std::string& node) {
    if (const auto at = text.find("{node}"); at != std::string::npos)
        text.replace(at, 6, node);
    return text;
}

void PrintTo(const StartupFailure& f, std::ostream* out) {
    *out << f.name;
}

class StartupFailureTest : public testing::TestWithParam<StartupFailure> {};

TEST_P(StartupFailureTest, EndsWithCodeOneAndItsMessage) {
    const StartupFailure& failure = GetParam();
    DoorSetup setup;
    failure.arrange(setup);
    DoorRun run(setup);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.exits_with(1));
    const std::string console = run.with_screens([](const auto&, const auto& sysop) { return sysop.flowing_text(); });
    for (const auto& text : failure.expected) {
        EXPECT_NE(console.find(with_node(text, run.node().node().string())), std::string::npos)
            << "missing: " << text << "\n" << run.report();
    }
    if (failure.caller_sees) {
        EXPECT_TRUE(run.wait_caller_text(failure.caller_sees));
    }
    EXPECT_TRUE(same_termios(run.sysop_termios(), run.sysop_termios_at_start()));
    std::vector<std::string> expected_files = {"Brakmor.Cfg"};
    if (setup.drop_file)
        expected_files.push_back("DORINFO1.DEF");
    EXPECT_EQ(run.node().file_names(), expected_files) << "nothing is written before the first log line";
}

INSTANTIATE_TEST_SUITE_P(Door, StartupFailureTest, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
