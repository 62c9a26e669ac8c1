#pragma once
// The game's program-wide state, all of it: hunt_tally (game/scoring.hpp) is
// defined with it, and game_reset (game/hunt.hpp) puts all of it back as at
// program start.

#include <cstdint>

#include "screen/colours.hpp"

struct Animal {
    Colour colour;          // red once it is hit
    std::int8_t column;     // left cell of the sprite
    std::int8_t row;        // upper line of the sprite
    std::int8_t direction;  // 1 left to right, -1 right to left, 0 none
    std::int8_t speed;      // columns per step
};

struct Shot {
    std::int8_t state;  // kIdle, or kFlying, which is also its colour
    std::int8_t column;
    std::int8_t row;
};

// What the caller is at, for the sysop's console list.
enum class Scene : std::uint8_t { menu, hunt, help };

constexpr int kAnimalCount = 6;
constexpr int kGunCount = 5;

struct GameState {
    // The hunt under way.
    Animal hunt_animals[kAnimalCount] = {};
    Shot hunt_shots[kGunCount] = {};
    std::int16_t animals_left = 0;
    bool forfeit = false;
    std::int32_t step_time = 0;
    // Animals hit in the step under way: their hit mark stands until the next.
    bool hit_this_step[kAnimalCount] = {};
    // The hunt's random numbers (game/random.cpp).
    std::uint32_t random_state = 1;
    Scene scene = Scene::menu;
};

extern GameState game_state;

// Notes a scene for as long as it lasts; the menu again afterwards, on every
// way out of it.
struct SceneNote {
    explicit SceneNote(Scene scene) { game_state.scene = scene; }
    ~SceneNote() { game_state.scene = Scene::menu; }
    SceneNote(const SceneNote&) = delete;
    SceneNote& operator=(const SceneNote&) = delete;
};
