/*
 * Checks how a hunt changes the caller's minutes: hits add their award, shots and elapsed minutes
 * take some away, and the summary reports the outcome. The tests set shared globals such as
 * caller_info and last_minute_tick, call the game functions and look at the globals again. Drawing
 * is checked on the local screen model, whose rows count from 0, and on the caller's terminal,
 * whose rows count from 1, so local row 3 is caller row 4.
 */
#include <initializer_list>
#include <string>
#include <utility>

#include "console/door_input.hpp"
#include "door/files/caller_info.hpp"
#include "common/clock.hpp"
#include "door/files/config.hpp"
#include "game/scoring.hpp"
#include "screen/screen_model.hpp"
#include "tests/game/game_fixture.hpp"

namespace {

using ScoringTest = test::GameTest;

// Gun values 10, 8, 6, 4, 2: gun g pays values[g-4] left to right and
// values[8-g] right to left.
TEST_F(ScoringTest, AwardMirrorsWithTheDirection) {
    const struct { int gun, direction, award; } cases[] = {
        {4, 1, 10}, {5, 1, 8}, {6, 1, 6}, {7, 1, 4}, {8, 1, 2},
        {4, -1, 2}, {5, -1, 4}, {6, -1, 6}, {7, -1, 8}, {8, -1, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hit_award(c.gun, c.direction), c.award) << "gun " << c.gun << " dir " << c.direction;
}

TEST_F(ScoringTest, HitBooksTheAwardEvenWhenNegative) {
    // Gun 6 left to right reads values[2], the -7 set here; gun 4 right to left reads values[4],
    // which is 2. Their sum of -5 goes into both the minutes left and the tally.
    game_settings.gun_values[2] = -7;
    hit_score(6, 1);
    hit_score(4, -1);
    EXPECT_EQ(caller_info.minutes_left, 30 - 7 + 2);
    EXPECT_EQ(hunt_tally.hits, 2);
    EXPECT_EQ(hunt_tally.minutes_won, -5);
}

// With 4 minutes at a price of 3 the first shot is paid, then none.
TEST_F(ScoringTest, ShotNeedsMoreThanThePrice) {
    caller_info.minutes_left = 4;
    EXPECT_TRUE(shot_pay());
    EXPECT_EQ(caller_info.minutes_left, 1);
    EXPECT_FALSE(shot_pay());
    // Exactly the price is refused too, as 3 is not more than 3. A refused shot takes no minutes
    // and is not counted, so shots_fired stays at 1.
    caller_info.minutes_left = 3;
    EXPECT_FALSE(shot_pay());
    EXPECT_EQ(caller_info.minutes_left, 3);
    EXPECT_EQ(hunt_tally.shots_fired, 1);
    EXPECT_EQ(caller().word_at(4, 67), "1");
}

// The blank after the figure wipes the 0 of a shorter number on both screens.
TEST_F(ScoringTest, CounterFromTenToNineLeavesNoDigitBehind) {
    caller_info.minutes_left = 10;
    minutes_counter_show();
    // One second past the limit. The charge then sets the tick to the present time, not to the old
    // tick plus 60, which would lag a second behind.
    last_minute_tick = clock_seconds() - 61;
    minute_charge();
    EXPECT_EQ(caller_info.minutes_left, 9);
    EXPECT_EQ(last_minute_tick, clock_seconds());
    EXPECT_EQ(screen::row_text(3).substr(66, 3), "9  ");
    EXPECT_EQ(caller().row(4).substr(66, 3), "9  ");
    EXPECT_EQ(screen::cell_at(3, 66).attr, 9);  // bright blue
    EXPECT_EQ(caller().runs_of("9 ").back().sgr, "0;1;34;40");
}

TEST_F(ScoringTest, MinuteIsChargedOnlyAfterMoreThanSixtySeconds) {
    last_minute_tick = clock_seconds() - 60;
    minute_charge();
    EXPECT_EQ(caller_info.minutes_left, 30);
    EXPECT_TRUE(test::caller_bytes().empty());
}

// Texts placed on an 80-column row, for comparing whole rows.
std::string row_of(std::initializer_list<std::pair<int, std::string>> texts) {
    std::string row(80, ' ');
    for (const auto& [col, text] : texts)
        row.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    return row;
}

TEST_F(ScoringTest, SummaryShowsItsFiguresThenBlanksAndLogs) {
    // The key is queued beforehand because the summary waits for one before it blanks its rows.
    fakes_->line->type("x");
    // 1 hit, 3 shots, 4 minutes won. Missed is 3 - 1 = 2, lost is 3 shots at a price of 3 = 9, and
    // the change is 4 - 9 = -5.
    hunt_summary_show(HuntTally{1, 3, 4});
    const auto shown = test::caller_screen_at(test::caller_bytes(), "viewing this summary");
    EXPECT_EQ(shown.row(10), row_of({{26, "Here's a summary of your hunt:"}}));
    EXPECT_EQ(shown.row(11), row_of({{21, "Shots Hit   :"}, {35, "1"}, {39, "Amount of Time Won  :"}, {61, "4"}}));
    EXPECT_EQ(shown.row(12), row_of({{21, "Shots Missed:"}, {35, "2"}, {39, "Amount of Time Lost :"}, {61, "9"}}));
    EXPECT_EQ(shown.row(13), row_of({{20, std::string(44, '\xc4')}}));
    EXPECT_EQ(shown.row(14), row_of({{21, "Total Shots :"}, {35, "3"}, {39, "Total Change in Time:"}, {61, "-5"}}));
    EXPECT_EQ(shown.row(15), row_of({{18, "Press a key when finished viewing this summary"}}));
    EXPECT_EQ(shown.runs_of("-5").at(0).sgr, "0;1;33;40");
    EXPECT_EQ(shown.runs_of(std::string(44, '\xc4')).at(0).sgr, "0;1;34;40");

    const auto after = caller();
    for (int row = 10; row <= 15; ++row) {
        EXPECT_EQ(after.row(row), std::string(80, ' ')) << "caller row " << row;
        EXPECT_EQ(screen::row_text(row - 1), std::string(80, ' ')) << "local row " << row;
    }
    // The log gives the 4 minutes won, not the net change of -5.
    EXPECT_NE(log_text().find("User went 1 for 3 and won 4 minutes."), std::string::npos) << log_text();
}

}  // namespace
