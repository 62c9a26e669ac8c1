/*
 * Small printing helpers that leave colour to the caller, except the key wait, which sets its own.
 */
#include "game/screen_text.hpp"

#include <cstdio>
#include <string>

#include "console/door_input.hpp"
#include "console/door_output.hpp"
#include "console/windows.hpp"

void field_text_at(int row, int col, const char* text) {
    door_goto(row, col);
    main_print(text);
}

void field_number(const char* format, int value) {
    // Holds 23 characters; snprintf cuts longer results short.
    char text[24];
    std::snprintf(text, sizeof text, format, value);
    main_print(text);
}

void field_number_at(int row, int col, int value) {
    door_goto(row, col);
    field_number("%d", value);
}

void field_blank(int row, int col, int width) {
    // A negative width would convert to a huge size and throw.
    field_text_at(row, col, std::string(static_cast<std::size_t>(width), ' ').c_str());
}

void field_key_wait() {
    // Black stays set afterwards, so later text needs a new colour.
    door_color(Colour::black, Background::black, Bold::off, Blink::off);
    char scratch[2] = {};
    door_input(scratch, 1, InputMode::as_typed, main_window);
}
