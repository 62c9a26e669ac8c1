/*
 * Runs the help screens once per test and checks what the caller saw at each of the two key waits.
 * show replays the same sent bytes twice, cut at each page's closing prompt, so both pages can be
 * examined after help_show has returned. Settings that a test changes must therefore be in place
 * before it calls show.
 */
#include <ostream>
#include <string>

#include "door/files/config.hpp"
#include "game/help.hpp"
#include "screen/screen_model.hpp"
#include "tests/game/game_fixture.hpp"

namespace {

class HelpTest : public test::GameTest {
protected:
    // Runs the help with two keys waiting; returns the caller's screen as each
    // page stood at its key wait.
    void show() {
        // The keys are queued first, one for each page's wait, since help_show runs to its end
        // before anything else here happens.
        fakes_->line->type("xy");
        help_show();
        text_page_ = test::caller_screen_at(test::caller_bytes(), "view the scoring tables.");
        tables_page_ = test::caller_screen_at(test::caller_bytes(), "Press a key to play.");
    }
    // substr counts from 0, so this is columns 12 to 69, the 58 characters of a text line.
    std::string text_row(int row) const { return text_page_.row(row).substr(11, 58); }
    std::string table_row(int row) const { return tables_page_.row(row).substr(23, 35); }

    test::CallerTerminal text_page_;
    test::CallerTerminal tables_page_;
};

struct PriceCase {
    int price;
    const char* line;
};

// GoogleTest finds this overload by argument type and uses it to name the case in failure
// messages.
void PrintTo(const PriceCase& c, std::ostream* os) {
    *os << "price " << c.price;
}

class HelpPrice : public HelpTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(HelpPrice, LinesAreFiftyEightWideWithTheTwoColumnPrice) {
    game_settings.minutes_per_shot = static_cast<std::int16_t>(GetParam().price);
    show();
    EXPECT_EQ(text_row(8), "Brakmor is an  on-line action/arcade game.   The object of");
    EXPECT_EQ(text_row(13), GetParam().line);
    EXPECT_EQ(text_row(16), "starting point of the animal, the more time you receive.  ");
    EXPECT_EQ(text_page_.row(17).substr(21, 39), "Press a key to view the scoring tables.");
    // Characters 19 and 20 hold the price, " 2" or "12". The padding blank matters because runs_of
    // compares whole runs, so this also checks that the price is sent as a run of its own, in its
    // own colour.
    const std::string figure = std::string(GetParam().line).substr(19, 2);
    EXPECT_EQ(text_page_.runs_of(figure).at(0).sgr, "0;1;34;40");
    EXPECT_EQ(text_page_.runs_of("Brakmor").at(0).sgr, "0;1;33;40");
}

INSTANTIATE_TEST_SUITE_P(
    Prices, HelpPrice,
    ::testing::Values(PriceCase{2, "you  take is worth  2 minutes.   If you hit an animal, the"},
                      PriceCase{12, "you  take is worth 12 minutes.   If you hit an animal, the"}),
    [](const auto& info) { return "Price" + std::to_string(info.param.price); });

// Gun values 10, 8, 6, 4, 2: the first table reads them in order, the second
// mirrored, each value in the middle blank of its label.
TEST_F(HelpTest, TablesShowBothDirections) {
    show();
    const char* expected[] = {
        "    Animals Going Left to Right    ",
        "Cannon 4: 10mins   Cannon 6: 6 mins",
        "Cannon 5: 8 mins   Cannon 7: 4 mins",
        "         Cannon 8: 2 mins          ",
        "", "",
        "    Animals Going Right to Left    ",
        "Cannon 4: 2 mins   Cannon 6: 6 mins",
        "Cannon 5: 4 mins   Cannon 7: 8 mins",
        "         Cannon 8: 10mins          ",
    };
    for (int i = 0; i < 10; ++i) {
        // The two empty entries stand for rows 11 and 12 between the tables, which are not
        // checked.
        if (*expected[i]) {
            EXPECT_EQ(table_row(7 + i), expected[i]) << "row " << 7 + i;
        }
    }
    EXPECT_EQ(tables_page_.row(18).substr(30, 20), "Press a key to play.");
    EXPECT_EQ(tables_page_.runs_of("10").at(0).sgr, "0;1;31;40");
    // The label is sent as one run with three blanks, and the figure is written over it
    // afterwards, so the run keeps the blanks although the finished row shows "10".
    EXPECT_EQ(tables_page_.runs_of("Cannon 4:   mins").at(0).sgr, "0;1;35;40");
}

TEST_F(HelpTest, WideValuesRunOverMins) {
    game_settings.gun_values[0] = 100;
    game_settings.gun_values[1] = -10;
    show();
    // The figure starts at the second of the label's three blanks, so a third character lands on
    // the "m" of "mins".
    EXPECT_EQ(table_row(8).substr(0, 16), "Cannon 4: 100ins");
    EXPECT_EQ(table_row(9).substr(0, 16), "Cannon 5: -10ins");
    // The second table is mirrored, so its Cannon 8 shows gun_values[0], the same 100 as Cannon 4
    // in the first.
    EXPECT_EQ(table_row(16).substr(9, 16), "Cannon 8: 100ins");
}

// Both pages and the two echoed keys are gone from both screens.
TEST_F(HelpTest, FieldIsBlankAfterwards) {
    game_settings.gun_values[0] = 100;
    show();
    const test::CallerTerminal after = caller();
    for (int row = 7; row <= 18; ++row) {
        EXPECT_EQ(after.row(row), std::string(80, ' ')) << "caller row " << row;
        // The local screen counts rows from 0, the caller's model from 1.
        EXPECT_EQ(screen::row_text(row - 1), std::string(80, ' ')) << "local row " << row;
    }
    // Row 17 and column 30, counted from 0, are where the "Press a key to play." prompt began.
    EXPECT_EQ(screen::cell_at(17, 30).attr, 15);  // blanked in bold white
}

}  // namespace
