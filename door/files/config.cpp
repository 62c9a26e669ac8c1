#include "door/files/config.hpp"

#include "door/files/dos_file.hpp"


namespace {

constexpr std::size_t kLineSize = 80;  // 79 characters a read, line feed included

std::int16_t number_of_next_line(dos::TextReader& file, char (&line)[kLineSize]) {
    file.read_line(line, kLineSize);
    return dos::leading_number_16(line);
}

}  // namespace

// Lines 3 to 9 share one buffer and a read past the end leaves it as it was,
// so a value whose line is missing repeats the number of the last line read
// (and a file of three lines or fewer takes its numbers from its last line,
// or 0 when it has fewer than three).
void config_read() {
    dos::TextReader file(dos::find_path("", "Brakmor.Cfg"));
    if (!file.is_open()) return;
    char title[kLineSize] = {};
    file.read_line(title, kLineSize);
    file.read_line(title, kLineSize);
    char line[kLineSize] = {};
    file.read_line(line, kLineSize);
    game_settings.minutes_per_shot = number_of_next_line(file, line);
    for (std::int16_t& value : game_settings.gun_values) value = number_of_next_line(file, line);
}
