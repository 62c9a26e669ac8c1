// Several nodes in one door directory, as boards run them: each node's drop
// file lies in a directory of its own, and every node's door runs in the
// door's directory, sharing Brakmor.Cfg, Brakmor.Log and Corvale.Tym.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"
#include "tests/reliability/visit_end_checks.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 8;
constexpr const char* kLastNames[kNodes] = {"SMITH", "JONES", "BROWN", "TAYLOR",
                                            "WILSON", "DAVIES", "EVANS", "WALKER"};

void write_dos_lines(const fs::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines)
        out << line << "\r\n";
}

// "SMITH" as the door writes it: "Smith".
std::string proper_case(std::string name) {
    std::transform(name.begin() + 1, name.end(), name.begin() + 1, [](unsigned char c) { return std::tolower(c); });
    return name;
}

// The caller's rows 1 to 23 as text.
std::string caller_rows(const DoorRun& run) {
    std::string rows;
    for (int row = 0; row < kMainWindowRows; ++row)
        rows += run.caller_row(row) + "\n";
    return rows;
}

class SharedDoorDirectory : public testing::Test {
protected:
    // A visit whose working directory is the shared one (the run's node
    // directory becomes a link to it), with a drop file of the node's own.
    std::unique_ptr<DoorRun> node_visit(int node) {
        const fs::path drop_dir = door_dir_.root() / ("node" + std::to_string(node + 1));
        fs::create_directory(drop_dir);
        std::vector<std::string> drop = standard_drop_file();
        drop[7] = kLastNames[node];
        write_dos_lines(drop_dir / "DORINFO1.DEF", drop);
        DoorSetup setup;
        setup.drop_file.reset();
        setup.config.reset();
        setup.args = std::vector<std::string>{drop_dir.string()};
        auto run = std::make_unique<DoorRun>(setup);
        fs::remove(run->node().node());
        fs::create_directory_symlink(door_dir_.node(), run->node().node());
        return run;
    }

    NodeDir door_dir_;
};

// What one node shows alone is what each of eight shows when they start
// together: their screen files never meet.
TEST_F(SharedDoorDirectory, EightNodesStartedTogether) {
    door_dir_.write_dos_file("Brakmor.Cfg", standard_config());
    std::string alone;
    {
        DoorRun reference;
        ASSERT_TRUE(at_first_prompt(reference));
        alone = caller_rows(reference);
    }
    std::vector<std::unique_ptr<DoorRun>> runs;
    for (int node = 0; node < kNodes; ++node)
        runs.push_back(node_visit(node));
    for (auto& run : runs)
        ASSERT_TRUE(run->start());
    for (auto& run : runs) {
        ASSERT_TRUE(run->wait_until("the prompt and 44 minutes left", [](const auto& caller, const auto& sysop) {
            return caller.shows(kPrompt) && sysop.shows("TimeLeft = 44");
        }));
        EXPECT_EQ(caller_rows(*run), alone);
        EXPECT_TRUE(run->main_window_matches());
    }
    for (auto& run : runs)
        run->caller_type("q");
    for (auto& run : runs)
        EXPECT_TRUE(run->exits_with(0));

    const std::string log = door_dir_.read("Brakmor.Log").value_or("");
    EXPECT_TRUE(log_lines_whole(log, true));
    const std::string record = door_dir_.read("Corvale.Tym").value_or("");
    bool one_whole_record = false;
    for (const char* last : kLastNames) {
        const std::string name = "John " + proper_case(last);
        EXPECT_NE(log.find(" " + name + " logged into Brakmor with 45 minutes\r\n"), std::string::npos) << name;
        one_whole_record = one_whole_record || record == time_record(name, 44);
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3 * kNodes) << "a separator, a login, a leaving each\n" << log;
    EXPECT_TRUE(one_whole_record) << "the last node's record, whole: " << record;
    EXPECT_EQ(door_dir_.file_names(), (std::vector<std::string>{"Brakmor.Cfg", "Brakmor.Log", "Corvale.Tym"}));
}

}  // namespace
}  // namespace e2e
