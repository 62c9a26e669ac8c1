#pragma once
// The hunt's accounts: what a shot costs, what a hit wins, the minute the
// clock takes while a hunt runs, the counter on the field and the summary.

#include <cstdint>

struct HuntTally {
    std::int16_t hits = 0;
    std::int16_t shots_fired = 0;
    std::int16_t minutes_won = 0;
};

// The tally of the hunt being played; the hunt's set-up clears it.
extern HuntTally hunt_tally;

// Where the welcome screen shows the caller's minutes and the counter
// rewrites them: row 4, column 67.
constexpr int kMinutesRow = 4;
constexpr int kMinutesColumn = 67;

// Takes the price of a shot when the caller has more than the price left.
bool shot_pay();
// Minutes a hit with gun (4 to 8) wins on an animal walking in direction.
std::int16_t hit_award(int gun, int direction);
// Books a hit with gun: its award to the tally and to the caller's minutes.
void hit_score(int gun, int direction);
// Charges a minute of on-line time when one is due.
void minute_charge();
// Rewrites the minutes figure at kMinutesRow, kMinutesColumn.
void minutes_counter_show();
// Shows the summary, waits for a key, blanks it and logs the hunt.
void hunt_summary_show(const HuntTally& tally);
