#include "game/scoring.hpp"

#include <cassert>
#include <string>

#include "console/door_input.hpp"
#include "console/door_output.hpp"
#include "console/status_bar.hpp"
#include "console/windows.hpp"
#include "door/files/caller_info.hpp"
#include "door/files/config.hpp"
#include "door/files/log.hpp"
#include "game/screen_text.hpp"

bool shot_pay() {
    if (caller_info.minutes_left <= game_settings.minutes_per_shot)
        return false;
    minutes_change(-game_settings.minutes_per_shot, MinuteCause::play);
    ++hunt_tally.shots_fired;
    minutes_counter_show();
    status_bar_show(StatusView::caller);
    return true;
}

// Left to right, gun 4 is nearest the animal's start and pays gun_values[0];
// right to left the table runs the other way.
std::int16_t hit_award(int gun, int direction) {
    assert(gun >= 4 && gun <= 8 && (direction == 1 || direction == -1));
    const int index = direction == 1 ? gun - 4 : 8 - gun;
    return game_settings.gun_values[index];
}

void hit_score(int gun, int direction) {
    const std::int16_t award = hit_award(gun, direction);
    hunt_tally.minutes_won = static_cast<std::int16_t>(hunt_tally.minutes_won + award);
    minutes_change(award, MinuteCause::play);
    ++hunt_tally.hits;
}

// The idle-minute rule of the prompts, on the same tick, so that the charge
// runs on without a break from the menu into the hunt and back.
void minute_charge() {
    if (minute_due_charge())
        minutes_counter_show();
}

void minutes_counter_show() {
    door_goto(kMinutesRow, kMinutesColumn);
    door_color(Colour::blue, Background::black, Bold::on, Blink::off);
    field_number("%d ", static_cast<int>(caller_info.minutes_left));
}

namespace {

void summary_labels_draw() {
    door_goto(10, 26);
    door_color(Colour::green, Background::black, Bold::on, Blink::off);
    main_print("Here's a summary of your hunt:");
    door_goto(11, 21);
    door_color(Colour::cyan, Background::black, Bold::on, Blink::off);
    main_print("Shots Hit   :");
    field_text_at(11, 39, "Amount of Time Won  :");
    field_text_at(12, 21, "Shots Missed:");
    field_text_at(12, 39, "Amount of Time Lost :");
    door_color(Colour::blue, Background::black, Bold::on, Blink::off);
    field_text_at(13, 20, std::string(44, '\xc4').c_str());
    door_color(Colour::cyan, Background::black, Bold::on, Blink::off);
    field_text_at(14, 21, "Total Shots :");
    field_text_at(14, 39, "Total Change in Time:");
}

// The six figures, each a signed 16-bit number as the tally keeps them.
void summary_numbers_draw(const HuntTally& tally) {
    const std::int16_t lost = static_cast<std::int16_t>(tally.shots_fired * game_settings.minutes_per_shot);
    const struct { int row; int col; std::int16_t value; } figures[] = {
        {11, 35, tally.hits},
        {12, 35, static_cast<std::int16_t>(tally.shots_fired - tally.hits)},
        {14, 35, tally.shots_fired},
        {11, 61, tally.minutes_won},
        {12, 61, lost},
        {14, 61, static_cast<std::int16_t>(tally.minutes_won - lost)},
    };
    door_color(Colour::brown, Background::black, Bold::on, Blink::off);
    for (const auto& figure : figures)
        field_number_at(figure.row, figure.col, figure.value);
}

// Covers the labels, the figures up to four characters and the key's echo.
void summary_blank() {
    door_color(Colour::white, Background::black, Bold::on, Blink::off);
    field_blank(10, 26, 30);
    for (int row = 11; row <= 14; ++row)
        field_blank(row, 20, 45);
    field_blank(15, 18, 47);
}

}  // namespace

void hunt_summary_show(const HuntTally& tally) {
    summary_labels_draw();
    summary_numbers_draw(tally);
    door_color(Colour::magenta, Background::black, Bold::on, Blink::off);
    field_text_at(15, 18, "Press a key when finished viewing this summary");
    field_key_wait();
    summary_blank();
    log_write("User went %d for %d and won %d minutes.\n", tally.hits, tally.shots_fired,
              tally.minutes_won);
}
