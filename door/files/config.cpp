#include "door/files/config.hpp"

#include <string>

#include "common/file_ops.hpp"
#include "door/files/dos_file.hpp"
#include "door/files/log.hpp"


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
    const std::string path = dos::find_path("", "Brakmor.Cfg");
    dos::TextReader file(path);
    if (!file.is_open()) {
        log_notice("cannot read the settings " + dos::full_path(path) + ": " + file_ops::unreadable_reason(path) +
                   "; the visit goes on with every value 0, shots free");
        return;
    }
    char title[kLineSize] = {};
    file.read_line(title, kLineSize);
    file.read_line(title, kLineSize);
    char line[kLineSize] = {};
    file.read_line(line, kLineSize);
    game_settings.minutes_per_shot = number_of_next_line(file, line);
    for (std::int16_t& value : game_settings.gun_values) value = number_of_next_line(file, line);
}
