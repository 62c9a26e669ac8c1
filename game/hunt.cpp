#include "game/hunt.hpp"

#include <cassert>
#include <cstdint>

#include "console/caller_send.hpp"
#include "console/door_input.hpp"
#include "console/door_output.hpp"
#include "console/status_bar.hpp"
#include "console/wait.hpp"
#include "console/windows.hpp"
#include "common/clock.hpp"
#include "game/game_state.hpp"
#include "game/random.hpp"
#include "game/scoring.hpp"
#include "game/screen_text.hpp"
#include "console/caller_line.hpp"

namespace {

constexpr int kFirstGun = 4;
constexpr Colour kHitColour = Colour::red;
constexpr std::int8_t kIdle = 0;
constexpr std::int8_t kFlying = 7;
constexpr int kLaunchRow = 19;   // never shown; the first move brings the shot to 18
constexpr int kTopRow = 6;
constexpr int kRightStart = 11;  // walking right: starts here, leaves past 67
constexpr int kRightLast = 67;
constexpr int kLeftStart = 68;   // walking left: starts here, leaves below 12
constexpr int kLeftLast = 12;

int gun_column(int gun) {
    assert(gun >= kFirstGun && gun < kFirstGun + kGunCount);
    return 10 * gun - 20;
}

bool walking(const Animal& animal) {
    return animal.direction != 0 && animal.colour != kHitColour;
}


// The whole sprite, blank cells included: the start of a hunt and the blanking.
void animals_draw(bool visible, bool keep_fresh_hits = false) {
    for (int i = 0; i < kAnimalCount; ++i) {
        const Animal& animal = game_state.hunt_animals[i];
        // The blanking of a step leaves out the animals hit in it, or their
        // hit mark would be wiped as soon as it was drawn; the next step blanks it.
        if (animal.direction == 0 || (keep_fresh_hits && game_state.hit_this_step[i]))
            continue;
        if (visible)
            door_color(animal.colour, Background::black, Bold::on, Blink::off);
        else
            door_color(Colour::black, Background::black, Bold::off, Blink::off);
        const bool right = animal.direction == 1;
        field_text_at(animal.row, animal.column, right ? "__O" : "O__");
        field_text_at(animal.row + 1, animal.column, right ? "/\\ " : " /\\");
    }
}

// After a move only the visible cells are drawn: the blanking went before.
void animal_step_draw(const Animal& animal) {
    door_color(animal.colour, Background::black, Bold::on, Blink::off);
    if (animal.direction == 1) {
        field_text_at(animal.row, animal.column, "__O");
        field_text_at(animal.row + 1, animal.column, "/\\");
    } else {
        field_text_at(animal.row, animal.column, "O__");
        field_text_at(animal.row + 1, animal.column + 1, "/\\");
    }
}

Animal animal_draw_new() {
    Animal animal{};
    animal.row = static_cast<std::int8_t>(random_scaled(12, 6));
    animal.speed = static_cast<std::int8_t>(random_scaled(5, 2));
    // Blue to brown; red, the colour of a hit, is drawn as white instead.
    const auto colour = static_cast<Colour>(random_scaled(6, 1));
    animal.colour = colour == kHitColour ? Colour::white : colour;
    animal.direction = random_scaled(1, 0) == 1 ? 1 : -1;
    animal.column = animal.direction == 1 ? kRightStart : kLeftStart;
    return animal;
}

void hunt_setup() {
    for (Animal& animal : game_state.hunt_animals)
        animal = Animal{};
    for (Shot& shot : game_state.hunt_shots)
        shot = Shot{};
    game_state.forfeit = false;
    random_seed_from_clock();
    game_state.animals_left = static_cast<std::int16_t>(random_scaled(5, 1));
    hunt_tally = HuntTally{};
    for (int i = 0; i < game_state.animals_left; ++i)
        game_state.hunt_animals[i] = animal_draw_new();
    status_bar_show(StatusView::caller);
    animals_draw(true);
}


void shot_erase(const Shot& shot) {
    door_goto(shot.row, shot.column);
    door_color(Colour::black, Background::black, Bold::off, Blink::off);
    main_print(" ");
}

bool shot_in_sprite(const Shot& shot, const Animal& animal) {
    const int across = shot.column - animal.column;
    const int down = shot.row - animal.row;
    return across >= 0 && across <= 2 && down >= 0 && down <= 1;
}

void hit_book(int gun, Shot& shot, Animal& animal) {
    game_state.hit_this_step[&animal - game_state.hunt_animals] = true;
    hit_score(gun, animal.direction);
    door_goto(animal.row, animal.column);
    door_color(kHitColour, Background::black, Bold::on, Blink::off);
    main_print("\\|/");
    field_text_at(animal.row + 1, animal.column, "/|\\");
    animal.colour = kHitColour;
    shot.state = kIdle;
    --game_state.animals_left;
    minutes_counter_show();
    status_bar_show(StatusView::caller);
}

// Tested against the animals where they stood after the previous step.
void shot_hit_test(int gun, Shot& shot) {
    for (Animal& animal : game_state.hunt_animals) {
        if (walking(animal) && shot_in_sprite(shot, animal)) {
            hit_book(gun, shot, animal);
            return;
        }
    }
}

void shot_move(int gun, Shot& shot) {
    shot_erase(shot);
    --shot.row;
    if (shot.row < kTopRow) {
        shot.state = kIdle;
        return;
    }
    door_color(Colour::white, Background::black, Bold::on, Blink::off);
    field_text_at(shot.row, shot.column, "^");
    shot_hit_test(gun, shot);
}

void animal_move(Animal& animal) {
    animal.column = static_cast<std::int8_t>(animal.column + animal.speed * animal.direction);
    const bool off = animal.direction == 1 ? animal.column > kRightLast : animal.column < kLeftLast;
    if (off) {
        animal.direction = 0;
        --game_state.animals_left;
        return;
    }
    animal_step_draw(animal);
}

// Shots move and hit first, then every animal is blanked and moves on.
void hunt_step() {
    for (bool& hit : game_state.hit_this_step)
        hit = false;
    for (int i = 0; i < kGunCount; ++i)
        if (game_state.hunt_shots[i].state == kFlying)
            shot_move(kFirstGun + i, game_state.hunt_shots[i]);
    animals_draw(false, true);
    for (Animal& animal : game_state.hunt_animals)
        if (walking(animal))
            animal_move(animal);
}

void gun_fire(int gun) {
    assert(gun >= kFirstGun && gun < kFirstGun + kGunCount);
    Shot& shot = game_state.hunt_shots[gun - kFirstGun];
    if (shot.state != kIdle || !shot_pay())
        return;
    shot.row = kLaunchRow;
    shot.column = static_cast<std::int8_t>(gun_column(gun));
    shot.state = kFlying;
}

// One pass over the keyboards; false when it found no key.
bool poll_pass() {
    const std::uint16_t key = door_poll_key();
    carrier_check();
    const char c = static_cast<char>(key & 0xFF);
    // An F is looked at only after the next step, and skips this pass's
    // minute charge.
    if (c == 'F' || c == 'f') {
        game_state.forfeit = true;
        return true;
    }
    if (c >= '4' && c <= '8')
        gun_fire(c - '0');
    minute_charge();
    return key != 0;
}

// Poll passes until the clock's second has moved on, then one step. A pass
// that found nothing waits for input or the next second instead of spinning.
void hunt_play() {
    while (!game_state.forfeit && game_state.animals_left > 0) {
        game_state.step_time = monotonic_seconds();
        while (monotonic_seconds() - game_state.step_time < 1) {
            if (!poll_pass())
                door_wait();
        }
        hunt_step();
    }
}

void hunt_end() {
    animals_draw(false);
    for (const Shot& shot : game_state.hunt_shots)
        if (shot.state == kFlying)
            shot_erase(shot);
    hunt_summary_show(hunt_tally);
}

}  // namespace

void hunt_run() {
    const SceneNote note(Scene::hunt);
    hunt_setup();
    hunt_play();
    hunt_end();
}
