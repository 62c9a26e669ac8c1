/*
 * Tells whether a device path names an active console by comparing it with each word of the
 * kernel's list, or of the file set in its place. A path outside /dev/ is answered false without
 * opening the list.
 */
#include "line/system_console.hpp"

#include <cstdio>
#include <string_view>

#include "common/file_ops.hpp"
#include "line/line_state.hpp"

namespace line {
namespace {

constexpr const char* kActiveConsoles = "/sys/class/tty/console/active";
constexpr std::string_view kDeviceDir = "/dev/";

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The next blank-separated word of the list; false at its end.
bool next_word(std::FILE* list, std::string& word) {
    // Cleared first, so an empty word after the scan can only mean the end of the list.
    word.clear();
    int c = 0;
    while ((c = std::fgetc(list)) != EOF && is_blank(c)) {
    }
    for (; c != EOF && !is_blank(c); c = std::fgetc(list))
        word += static_cast<char>(c);
    return !word.empty();
}

}  // namespace

// The list names devices without /dev/, separated by blanks: "tty0 ttyS0".
bool is_system_console(const std::string& path) {
    std::string_view name = path;
    if (!name.starts_with(kDeviceDir))
        return false;
    name.remove_prefix(kDeviceDir.size());
    std::FILE* list = file_ops::open_for_reading(
        line_state.console_list.empty() ? kActiveConsoles : line_state.console_list);
    if (!list)
        return false;
    bool named = false;
    // Whole words are compared: "/dev/ttyS0" matches "ttyS0" but not "ttyS01". The flag is tested
    // first, so reading stops at a match.
    for (std::string console; !named && next_word(list, console);)
        named = console == name;
    std::fclose(list);
    return named;
}

void system_console_list_set(const std::string& path) {
    line_state.console_list = path;
}

}  // namespace line
