#include "door/menu.hpp"

#include <initializer_list>

#include "console/door_input.hpp"
#include "console/door_output.hpp"
#include "console/windows.hpp"
#include "door/files/caller_info.hpp"
#include "door/files/config.hpp"
#include "game/help.hpp"
#include "game/hunt.hpp"

namespace {

struct PromptPiece {
    int row;  // 0: follows the previous piece
    int colour;
    const char* text;
};

constexpr PromptPiece kPrompt[] = {
    {12, 3, "Press "}, {0, 4, "Q "}, {0, 3, "to Quit, "}, {0, 4, "H "},
    {0, 3, "for Help,"}, {13, 3, "or any other key for a "}, {0, 6, "hunt"},
    {0, 3, ":"},
};

constexpr int kPromptColumn = 27;
constexpr const char* kPromptBlank = "                            ";  // 28 blanks

void print(const char* text) {
    door_print(text, nullptr, main_window);
}

// Says that the time is too short for a hunt when it is; true then.
bool too_little_time() {
    if (static_cast<std::int32_t>(game_settings.minutes_per_shot) <= caller_info.minutes_left)
        return false;
    door_color(4, 0, 1, 0);
    door_goto(12, 19);
    print("You do not have enough time left for a hunt!");
    door_color(3, 0, 1, 0);
    door_goto(13, 20);
    print("Please play again when you have more time.");
    return true;
}

// The first row moves before its colour; the second keeps the colour it has.
void prompt_show() {
    for (const PromptPiece& piece : kPrompt) {
        if (piece.row != 0)
            door_goto(piece.row, kPromptColumn);
        if (piece.row != 13)
            door_color(piece.colour, 0, 1, 0);
        print(piece.text);
    }
}

char prompt_read_key() {
    char key[2] = {};
    door_color(0, 0, 0, 0);
    door_input(key, 1, 0, main_window);
    for (int row : {12, 13}) {
        door_goto(row, kPromptColumn);
        print(kPromptBlank);
    }
    return key[0];
}

}  // namespace

void menu_run() {
    while (!too_little_time()) {
        prompt_show();
        const char key = prompt_read_key();
        if (key == 'Q' || key == 'q')
            return;
        if (key == 'H' || key == 'h')
            help_show();
        else
            hunt_run();
    }
}
