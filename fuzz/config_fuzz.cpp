// Brakmor.Cfg as any text: the reader takes every value by the reading rules
// (lines of at most 79 characters, the number at a line's start, a missing
// line repeating the last number read), checked against a plain model here.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "door/files/config.hpp"
#include "fuzz/fuzz_files.hpp"

namespace {

// The file as text mode reads it: CR LF is LF, a lone CR stays.
std::string as_text_mode(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        if (!(data[i] == '\r' && i + 1 < size && data[i + 1] == '\n'))
            text.push_back(static_cast<char>(data[i]));
    return text;
}

// fgets into a buffer of 80: the buffer is untouched when nothing is left.
void next_line(const std::string& text, std::size_t& at, std::string& buffer) {
    if (at >= text.size())
        return;
    const std::size_t line_end = text.find('\n', at);
    std::size_t length = line_end == std::string::npos ? text.size() - at : line_end - at + 1;
    if (length > 79)
        length = 79;
    buffer = text.substr(at, length);
    at += length;
}

// Blanks and tabs, a sign, digits: the number up to its first NUL, held at
// the ends of the 16-bit range when it lies beyond them.
std::int16_t leading_number(const std::string& buffer) {
    const std::string text = buffer.substr(0, buffer.find('\0'));
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos)
        return 0;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+')
        ++i;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), 1 << 20);
    value = negative ? -value : value;
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

GameSettings expected_settings(const std::uint8_t* data, std::size_t size) {
    const std::string text = as_text_mode(data, size);
    std::size_t at = 0;
    std::string title, line;
    next_line(text, at, title);
    next_line(text, at, title);
    next_line(text, at, line);
    GameSettings settings;
    next_line(text, at, line);
    settings.minutes_per_shot = leading_number(line);
    for (std::int16_t& value : settings.gun_values) {
        next_line(text, at, line);
        value = leading_number(line);
    }
    return settings;
}

void enter_private_dir() {
    static const bool entered = chdir(fuzz::private_dir().c_str()) == 0;
    if (!entered)
        fuzz::fail("cannot enter the private directory");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    enter_private_dir();
    fuzz::write_file("Brakmor.Cfg", data, size);
    game_settings = GameSettings{};
    config_read();
    const GameSettings expected = expected_settings(data, size);
    FUZZ_CHECK(game_settings.minutes_per_shot == expected.minutes_per_shot);
    for (int k = 0; k < 5; ++k)
        FUZZ_CHECK(game_settings.gun_values[k] == expected.gun_values[k]);
    return 0;
}
