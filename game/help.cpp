/*
 * Draws two pages in turn, each waiting for a key and then blanking the rows it used. The first
 * explains the game, with the price of a shot read from the settings; the second gets its awards
 * from hit_award, so the figures follow the configuration. Colour and cursor carry over from one
 * output call to the next, so the order of the calls matters.
 */
#include "game/help.hpp"


#include "console/door_output.hpp"
#include "console/windows.hpp"
#include "door/files/config.hpp"
#include "game/game_state.hpp"
#include "game/scoring.hpp"
#include "game/screen_text.hpp"

namespace {

constexpr int kTextColumn = 12;
constexpr int kTextWidth = 58;

// Rows 9 to 16 of the text page; row 13, with the price, is drawn apart.
constexpr const char* kHelpLines[] = {
    "the  game is  to shoot the animals that travel  across the",
    "screen.   You shoot by pressing (holding for a second) one",
    "of the  numbers you see listed below.   A shot will travel",
    "upward from that gun to the top of  the screen.  Each shot",
    nullptr,
    "amount of time you win  depends on the gun  with which you",
    "have hit the animal.  The closer the gun is to the initial",
    "starting point of the animal, the more time you receive.",
};

// With a price of up to two digits the parts fill 19 + 2 + 37 = 58 columns, the kTextWidth blanked
// later. Cyan is set again because the help lines below set no colour.
void price_line_draw() {
    field_text_at(13, kTextColumn, "you  take is worth ");
    door_color(Colour::blue, Background::black, Bold::on, Blink::off);
    field_number("%2d", game_settings.minutes_per_shot);
    door_color(Colour::cyan, Background::black, Bold::on, Blink::off);
    main_print(" minutes.   If you hit an animal, the");
}

void text_page_show() {
    door_goto(8, kTextColumn);
    door_color(Colour::brown, Background::black, Bold::on, Blink::off);
    main_print("Brakmor");
    door_color(Colour::cyan, Background::black, Bold::on, Blink::off);
    main_print(" is an  on-line action/arcade game.   The object of");
    int row = 9;
    for (const char* line : kHelpLines) {
        // The null is entry 4, so row is 9 + 4 = 13 here, the row fixed in price_line_draw; the
        // two must move together.
        if (line)
            field_text_at(row, kTextColumn, line);
        else
            price_line_draw();
        ++row;
    }
    door_goto(17, 22);
    door_color(Colour::magenta, Background::black, Bold::on, Blink::off);
    main_print("Press a key to view the scoring tables.");
    field_key_wait();
    for (int row = 17; row >= 8; --row)
        field_blank(row, kTextColumn, kTextWidth);
}

// The five labels of a table, guns 4 to 8; each value stands 10 columns in.
constexpr struct { int row; int col; } kCannonPlaces[] = {
    {8, 24}, {9, 24}, {8, 43}, {9, 43}, {10, 33},
};

constexpr const char* kCannonLabels[] = {
    "Cannon 4:   mins", "Cannon 5:   mins", "Cannon 6:   mins",
    "Cannon 7:   mins", "Cannon 8:   mins",
};

// One table, shifted down by offset rows: the awards for animals walking in
// direction, as the hunt pays them.
void scoring_table_draw(int offset, const char* heading, int direction) {
    door_color(Colour::brown, Background::black, Bold::on, Blink::off);
    field_text_at(7 + offset, 28, heading);
    door_color(Colour::magenta, Background::black, Bold::on, Blink::off);
    for (int i = 0; i < 5; ++i)
        field_text_at(kCannonPlaces[i].row + offset, kCannonPlaces[i].col, kCannonLabels[i]);
    // The numbers come after the labels, whose blanks would wipe them. For i = 0, gun 4 pays
    // gun_values[0] with direction 1 but gun_values[4] with -1.
    door_color(Colour::red, Background::black, Bold::on, Blink::off);
    for (int i = 0; i < 5; ++i)
        field_number_at(kCannonPlaces[i].row + offset, kCannonPlaces[i].col + 10, hit_award(4 + i, direction));
}

void tables_page_show() {
    scoring_table_draw(0, "Animals Going Left to Right", 1);
    scoring_table_draw(6, "Animals Going Right to Left", -1);
    door_color(Colour::cyan, Background::black, Bold::on, Blink::off);
    field_text_at(18, 31, "Press a key to play.");
    field_key_wait();
    door_color(Colour::white, Background::black, Bold::on, Blink::off);
    // Columns 24 to 58: the right-hand labels start at 43 and are 16 wide.
    for (int row = 18; row >= 7; --row)
        field_blank(row, 24, 35);
}

}  // namespace

void help_show() {
    // Named so that it lasts through both pages; a temporary would set the menu scene again at
    // once.
    const SceneNote note(Scene::help);
    text_page_show();
    tables_page_show();
}
