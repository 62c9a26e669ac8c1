#include <string>
#include <vector>

#include "console/door_input.hpp"
#include "door/files/caller_info.hpp"
#include "common/clock.hpp"
#include "door/files/config.hpp"
#include "game/hunt.hpp"
#include "tests/game/game_fixture.hpp"
#include "tests/game/hunt_plan.hpp"

namespace {

using test::CallerTerminal;
using test::HuntPlan;
using test::TextRun;

// Colour number to the SGR parameters door_color sends for it in bold.
std::string bold_sgr(int colour) {
    constexpr int codes[] = {30, 34, 32, 36, 31, 35, 33, 37};
    return "0;1;" + std::to_string(codes[colour]) + ";40";
}

class HuntTest : public test::GameTest {
protected:
    // Moves the clock to the first second from now whose hunt is `wanted`.
    HuntPlan start_with(const std::function<bool(const HuntPlan&)>& wanted) {
        start_ = test::second_for(clock_seconds(), wanted);
        EXPECT_GE(start_, 0) << "no seed gives the wanted hunt";
        fakes_->clock.set_ms(std::int64_t{start_} * 1000);
        last_minute_tick = start_;
        return test::hunt_plan(start_);
    }
    // The caller types keys half a second after the given step (0: set-up).
    void keys_after_step(int step, const char* keys) {
        fakes_->line->type_at((std::int64_t{start_} + step) * 1000 + 500, keys);
    }
    // Plays the hunt; the key that ends the summary comes long after its end.
    void play() {
        fakes_->line->type_at((std::int64_t{start_} + 40) * 1000, "x");
        hunt_run();
        screen_ = caller();
        summary_ = test::caller_screen_at(test::caller_bytes(), "viewing this summary");
    }
    std::vector<std::string> summary_figures() const {
        return {summary_.word_at(11, 35), summary_.word_at(12, 35), summary_.word_at(14, 35),
                summary_.word_at(11, 61), summary_.word_at(12, 61), summary_.word_at(14, 61)};
    }
    // Visible runs of `text` at `row`, in order.
    std::vector<TextRun> drawn(const char* text, int row) const {
        std::vector<TextRun> found;
        for (const TextRun& run : screen_.runs_of(text))
            if (run.row == row && run.sgr != test::kBlackOnBlack)
                found.push_back(run);
        return found;
    }
    std::vector<int> shot_rows(int col) const {
        std::vector<int> rows;
        for (const TextRun& run : screen_.runs_of("^"))
            if (run.col == col && run.sgr == bold_sgr(7))
                rows.push_back(run.row);
        return rows;
    }

    std::int32_t start_ = 0;
    CallerTerminal screen_;
    CallerTerminal summary_;
};

bool one_animal(const HuntPlan& plan, int direction) {
    return plan.size() == 1 && plan[0].direction == direction;
}

// One slow animal walking left: no shot from guns 4 to 6 fired in the first
// steps can reach it before the hunt is over for the test.
bool far_walker(const HuntPlan& plan) {
    return one_animal(plan, -1) && plan[0].speed <= 3;
}

const std::vector<std::string> kNoFigures = {"0", "0", "0", "0", "0", "0"};

TEST_F(HuntTest, AnimalAtSpeedTwoIsSeenAtEveryOtherColumnThenGone) {
    const HuntPlan plan = start_with([](const HuntPlan& p) { return one_animal(p, 1) && p[0].speed == 2; });
    play();
    std::vector<int> heads;
    for (const TextRun& run : drawn("__O", plan[0].row)) {
        EXPECT_EQ(run.sgr, bold_sgr(plan[0].colour));
        heads.push_back(run.col);
    }
    std::vector<int> expected;
    for (int col = 11; col <= 67; col += 2)
        expected.push_back(col);
    EXPECT_EQ(heads, expected);
    EXPECT_EQ(drawn("/\\ ", plan[0].row + 1).size(), 1u);  // the full draw at the start
    EXPECT_EQ(drawn("/\\", plan[0].row + 1).size(), expected.size() - 1);
    EXPECT_EQ(screen_.runs_of("__O").back().col, 67);  // blanked there, never drawn at 69
    EXPECT_EQ(summary_figures(), kNoFigures);
}

TEST_F(HuntTest, GunFourHitsAtItsShotsFirstMove) {
    const HuntPlan plan = start_with([](const HuntPlan& p) {
        if (!one_animal(p, 1) || p[0].row < 17)
            return false;
        const auto hit = test::hit_plan(p[0], 4);
        return hit && hit->hit_step == hit->fire_after_step + 1;
    });
    const auto hit = *test::hit_plan(plan[0], 4);
    keys_after_step(hit.fire_after_step, "4");
    play();
    EXPECT_EQ(shot_rows(20), std::vector<int>{18});
    const int col = plan[0].column_after(hit.hit_step - 1);
    const auto marks = screen_.runs_of("\\|/");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].row, plan[0].row);
    EXPECT_EQ(marks[0].col, col);
    EXPECT_EQ(marks[0].sgr, bold_sgr(4));
    ASSERT_EQ(screen_.runs_of("/|\\").size(), 1u);
    EXPECT_EQ(screen_.runs_of("/|\\")[0].row, plan[0].row + 1);
    EXPECT_EQ(caller_info.minutes_left, 30 - 3 + 10);
    EXPECT_EQ(summary_figures(), (std::vector<std::string>{"1", "0", "1", "10", "3", "7"}));
}

TEST_F(HuntTest, SecondPressWhileTheShotFliesFiresNothing) {
    start_with(far_walker);
    keys_after_step(0, "44");
    play();
    EXPECT_EQ(shot_rows(20), (std::vector<int>{18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6}));
    EXPECT_EQ(caller_info.minutes_left, 27);
    EXPECT_EQ(summary_.word_at(14, 35), "1");
}

TEST_F(HuntTest, ExactlyThePriceLeftFiresNoGun) {
    caller_info.minutes_left = 3;
    start_with(far_walker);
    keys_after_step(0, "45678");
    keys_after_step(3, "4");
    play();
    EXPECT_TRUE(screen_.runs_of("^").empty());
    EXPECT_EQ(caller_info.minutes_left, 3);
    EXPECT_EQ(summary_figures(), kNoFigures);
    EXPECT_NE(log_text().find("User went 0 for 0 and won 0 minutes."), std::string::npos) << log_text();
}

TEST_F(HuntTest, ShotInOverlappingAnimalsHitsOnlyTheFirst) {
    int gun = 0;
    const HuntPlan plan = start_with([&gun](const HuntPlan& p) {
        if (p.size() != 2 || p[0].row != p[1].row || p[0].direction != p[1].direction ||
            p[0].speed != p[1].speed || p[0].colour == p[1].colour)
            return false;
        for (gun = 4; gun <= 8; ++gun)
            if (test::hit_plan(p[0], gun))
                return true;
        return false;
    });
    const auto hit = *test::hit_plan(plan[0], gun);
    keys_after_step(hit.fire_after_step, std::to_string(gun).c_str());
    play();
    EXPECT_EQ(screen_.runs_of("\\|/").size(), 1u);
    EXPECT_EQ(summary_.word_at(11, 35), "1");
    const char* head = plan[1].direction == 1 ? "__O" : "O__";
    bool second_walked_on = false;
    for (const TextRun& run : drawn(head, plan[1].row))
        second_walked_on |= run.col == plan[1].column_after(hit.hit_step) && run.sgr == bold_sgr(plan[1].colour);
    EXPECT_TRUE(second_walked_on);
}

// The first animal falls to gun 4; a second shot from gun 4 climbs through
// its place while the other animal, slow and far right, keeps the hunt on.
TEST_F(HuntTest, ShotPassesThroughAFallenAnimal) {
    const HuntPlan plan = start_with([](const HuntPlan& p) {
        if (p.size() != 2 || p[0].direction != 1 || p[1].direction != -1 || p[1].speed != 2)
            return false;
        const auto hit = test::hit_plan(p[0], 4);
        return hit.has_value();
    });
    const auto hit = *test::hit_plan(plan[0], 4);
    keys_after_step(hit.fire_after_step, "4");
    keys_after_step(hit.hit_step, "4");
    play();
    EXPECT_EQ(screen_.runs_of("\\|/").size(), 1u);
    const std::vector<int> rows = shot_rows(20);
    ASSERT_GE(rows.size(), 13u);
    EXPECT_EQ(std::vector<int>(rows.end() - 13, rows.end()),
              (std::vector<int>{18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6}));
    EXPECT_EQ(summary_.word_at(11, 35), "1");
    EXPECT_EQ(summary_.word_at(14, 35), "2");
}

// The step that draws a hit mark leaves it standing: the hit animal is
// blanked only by the next step, after the other animal has walked once more.
TEST_F(HuntTest, HitMarkStandsUntilTheNextStep) {
    const HuntPlan plan = start_with([](const HuntPlan& p) {
        return p.size() == 2 && p[0].direction == 1 && p[1].direction == -1 && p[1].speed == 2 &&
               test::hit_plan(p[0], 4).has_value();
    });
    keys_after_step(test::hit_plan(plan[0], 4)->fire_after_step, "4");
    play();
    const std::vector<TextRun>& runs = screen_.runs();
    std::size_t i = 0;
    while (i < runs.size() && runs[i].text != "\\|/")
        ++i;
    ASSERT_LT(i, runs.size());
    const TextRun mark = runs[i];
    int walks_before_blanking = 0;
    for (++i; i < runs.size(); ++i) {
        const TextRun& run = runs[i];
        if (run.row == mark.row && run.col == mark.col && run.sgr == test::kBlackOnBlack)
            break;
        walks_before_blanking += run.text == "O__" && run.sgr == bold_sgr(plan[1].colour);
    }
    ASSERT_LT(i, runs.size()) << "the hit animal was never blanked";
    EXPECT_EQ(walks_before_blanking, 1);
}

// F ends the hunt only after the next step, in which the gun-5 shot that
// followed it moves once; the end erases it.
TEST_F(HuntTest, ForfeitThenFiveMakesOneMoreStep) {
    const HuntPlan plan = start_with(far_walker);
    keys_after_step(0, "F5");
    play();
    EXPECT_EQ(shot_rows(30), std::vector<int>{18});
    const auto last_at_shot = [&] {
        TextRun last{};
        for (const TextRun& run : screen_.runs())
            if (run.row == 18 && run.col == 30)
                last = run;
        return last;
    }();
    EXPECT_EQ(last_at_shot.text, " ");
    EXPECT_EQ(last_at_shot.sgr, test::kBlackOnBlack);
    EXPECT_EQ(drawn("O__", plan[0].row).size(), 2u);  // the start and one step
    EXPECT_EQ(caller_info.minutes_left, 27);
    EXPECT_EQ(summary_.word_at(14, 35), "1");
}

// Guns 4 and 6 fire with gun 5 and miss; gun 5 pays 8 left to right and 4
// right to left with the values 10, 8, 6, 4, 2 at a price of 3.
class GunFiveHit : public HuntTest, public ::testing::WithParamInterface<int> {};

TEST_P(GunFiveHit, SummaryCountsThreeShotsAndOneHit) {
    const int direction = GetParam();
    const HuntPlan plan = start_with([direction](const HuntPlan& p) {
        return one_animal(p, direction) && test::hit_plan(p[0], 5).has_value();
    });
    keys_after_step(test::hit_plan(plan[0], 5)->fire_after_step, "456");
    play();
    const std::string won = direction == 1 ? "8" : "4";
    const std::string change = direction == 1 ? "-1" : "-5";
    EXPECT_EQ(summary_figures(), (std::vector<std::string>{"1", "2", "3", won, "9", change}));
    EXPECT_EQ(caller_info.minutes_left, 30 - 9 + std::stoi(won));
    EXPECT_NE(log_text().find("User went 1 for 3 and won " + won + " minutes."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothDirections, GunFiveHit, ::testing::Values(1, -1),
                         [](const auto& info) { return info.param == 1 ? "LeftToRight" : "RightToLeft"; });

// The clock's minute lowers the account and the counter; the summary's
// change counts only prices and awards.
TEST_F(HuntTest, MinuteChargedDuringTheHuntStaysOutOfTheSummary) {
    start_with(far_walker);
    last_minute_tick = start_ - 55;
    keys_after_step(0, "4");
    play();
    EXPECT_EQ(caller_info.minutes_left, 30 - 3 - 1);
    EXPECT_EQ(last_minute_tick, start_ + 6);
    EXPECT_EQ(screen_.runs_of("26 ").size(), 1u);
    EXPECT_EQ(summary_figures(), (std::vector<std::string>{"0", "1", "1", "0", "3", "-3"}));
}

}  // namespace
