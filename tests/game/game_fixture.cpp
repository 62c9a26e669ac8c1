/*
 * Gives each test reset program state and a randomly named working directory, and deletes that
 * directory afterwards. SetUp remembers the previous current directory before entering the new
 * one, because TearDown has to go back there before it removes the tree.
 */
#include "tests/game/game_fixture.hpp"

#include <fstream>
#include <random>
#include <sstream>

#include "console/door_input.hpp"
#include "door/files/caller_info.hpp"
#include "door/files/config.hpp"
#include "game/hunt.hpp"
#include "game/scoring.hpp"

namespace test {

void GameTest::SetUp() {
    fakes_ = &door_reset();
    open_door_windows();
    game_settings = GameSettings{3, {10, 8, 6, 4, 2}};
    caller_info.minutes_left = 30;
    game_reset();
    last_minute_tick = clock_seconds();
    home_ = std::filesystem::current_path();
    std::random_device random;
    work_dir_ = std::filesystem::temp_directory_path() /
                ("brakmor-game-test-" + std::to_string(random()));
    std::filesystem::create_directory(work_dir_);
    std::filesystem::current_path(work_dir_);
}

void GameTest::TearDown() {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(work_dir_);
}

std::string GameTest::log_text() const {
    // Binary mode keeps the line ends as written; a log that can't be opened reads as empty text.
    std::ifstream log(work_dir_ / "Brakmor.Log", std::ios::binary);
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
}

}  // namespace test
