// Hunts played by a caller who reads its own screen, and a whole visit of
// two hunts and the help pages.

#include <gtest/gtest.h>

#include <chrono>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/hunter.hpp"
#include "tests/e2e/visit_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kWholeHunt = 30;  // 29 steps at most, and the summary

std::string hunt_line(const Hit& hit) {
    return "User went 1 for 1 and won " + std::to_string(hit.award) + " minutes.";
}

// The log's entries for hunts, without their time stamps.
std::vector<std::string> hunt_entries(const DoorRun& run) {
    bool crlf = false;
    std::vector<std::string> hunts;
    for (const std::string& line : dos_lines(run.node().read("Brakmor.Log").value_or(""), &crlf))
        if (line.size() > 25 && line.compare(25, 10, "User went ") == 0)
            hunts.push_back(line.substr(25));
    return hunts;
}

// Quits and checks the record against the minutes the sysop last saw.
void quit_and_check_time_record(DoorRun& run) {
    const int minutes = time_left(run);
    run.caller_type("q");
    ASSERT_TRUE(run.exits_with(0));
    EXPECT_EQ(run.node().read("Corvale.Tym"), time_record("John Smith", minutes));
    bool crlf = false;
    const auto log = dos_lines(run.node().read("Brakmor.Log").value_or(""), &crlf);
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(is_log_entry(log.back(), "Leaving brakmor with " + std::to_string(minutes) + " minutes."));
}

TEST(Hunt, OneShotOneHitUntilTheAnimalsAreGone) {
    DoorRun run(stepped());
    ASSERT_TRUE(at_first_prompt(run));
    Hit hit{};
    ASSERT_TRUE(hunt_and_hit(run, &hit));
    EXPECT_TRUE(run.main_window_matches());
    ASSERT_TRUE(summary_shows(run, 1, 1, hit.award, kWholeHunt));
    EXPECT_TRUE(run.main_window_matches());
    ASSERT_TRUE(leave_summary(run));
    ASSERT_FALSE(hunt_entries(run).empty());
    EXPECT_EQ(hunt_entries(run).back(), hunt_line(hit));
    const int minutes = time_left(run);
    EXPECT_TRUE(minutes == 41 + hit.award || minutes == 40 + hit.award) << "44, less a shot, plus the award: "
                                                                         << minutes;
    quit_and_check_time_record(run);
}

void expect_help_pages(DoorRun& run) {
    run.caller_type("h");
    ASSERT_TRUE(run.wait_caller_text("Press a key to view the scoring tables."));
    run.with_screens([](const TerminalScreen& caller, const TerminalScreen&) {
        EXPECT_TRUE(text_at(caller, 8, 12, "Brakmor", 0x0E));
        EXPECT_TRUE(text_at(caller, 8, 19, " is an  on-line action/arcade game.   The object of", 0x0B));
        EXPECT_TRUE(text_at(caller, 13, 12, "you  take is worth ", 0x0B));
        EXPECT_TRUE(text_at(caller, 13, 31, " 3", 0x09));
        EXPECT_TRUE(text_at(caller, 13, 33, " minutes.   If you hit an animal, the", 0x0B));
        EXPECT_TRUE(text_at(caller, 17, 22, "Press a key to view the scoring tables.", 0x0D));
        return 0;
    });
    EXPECT_TRUE(run.main_window_matches());
    run.caller_type(" ");
    ASSERT_TRUE(run.wait_caller_text("Press a key to play."));
    const Placed table[] = {
        {7, 28, "Animals Going Left to Right", 0x0E}, {8, 24, "Cannon 4:", 0x0D}, {8, 34, "10", 0x0C},
        {9, 34, "8 ", 0x0C},  {8, 53, "6 ", 0x0C},  {9, 53, "4 ", 0x0C},  {10, 43, "2 ", 0x0C},
        {14, 34, "2 ", 0x0C}, {15, 34, "4 ", 0x0C}, {14, 53, "6 ", 0x0C}, {15, 53, "8 ", 0x0C},
        {16, 43, "10", 0x0C}, {18, 31, "Press a key to play.", 0x0B},
    };
    run.with_screens([&](const TerminalScreen& caller, const TerminalScreen&) {
        for (const Placed& p : table)
            EXPECT_TRUE(text_at(caller, p.row, p.col, p.text, p.attr));
        return 0;
    });
    EXPECT_TRUE(run.main_window_matches());
    run.caller_type(" ");
    ASSERT_TRUE(run.wait_caller_text(kPrompt));
    run.with_screens([](const TerminalScreen& caller, const TerminalScreen&) {
        for (int row = 7; row <= 11; ++row)
            EXPECT_TRUE(text_at(caller, row, 24, std::string(35, ' '), 0)) << "the tables are blanked";
        return 0;
    });
}

testing::AssertionResult hunt_hit_and_forfeit(DoorRun& run, Hit* hit) {
    if (auto hit_one = hunt_and_hit(run, hit); !hit_one)
        return hit_one;
    // With the field empty the hunt ends by itself, and an F would be taken
    // as the key that leaves the summary.
    if (run.with_screens([](const auto& caller, const auto&) { return !animals_on(caller).empty(); }))
        run.caller_type("F");
    if (auto summary = summary_shows(run, 1, 1, hit->award, 2); !summary)
        return summary;
    return leave_summary(run);
}

TEST(Visit, TwoHuntsHelpAndQuit) {
    DoorRun run(stepped());
    ASSERT_TRUE(at_first_prompt(run));
    Hit first{};
    ASSERT_TRUE(hunt_hit_and_forfeit(run, &first));
    expect_help_pages(run);
    Hit second{};
    ASSERT_TRUE(hunt_hit_and_forfeit(run, &second));
    // Hunts given up for want of a lone animal leave entries with no shot.
    std::vector<std::string> played;
    for (const std::string& entry : hunt_entries(run))
        if (entry != "User went 0 for 0 and won 0 minutes.")
            played.push_back(entry);
    EXPECT_EQ(played, (std::vector<std::string>{hunt_line(first), hunt_line(second)}));
    quit_and_check_time_record(run);
}

}  // namespace
}  // namespace e2e
