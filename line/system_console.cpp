#include "line/system_console.hpp"

#include <fstream>
#include <string_view>

namespace line {
namespace {

constexpr const char* kActiveConsoles = "/sys/class/tty/console/active";
constexpr std::string_view kDeviceDir = "/dev/";

std::string console_list = kActiveConsoles;

}  // namespace

// The list names devices without /dev/, separated by blanks: "tty0 ttyS0".
bool is_system_console(const std::string& path) {
    std::string_view name = path;
    if (!name.starts_with(kDeviceDir))
        return false;
    name.remove_prefix(kDeviceDir.size());
    std::ifstream list(console_list);
    for (std::string console; list >> console;)
        if (console == name)
            return true;
    return false;
}

void system_console_list_set(const std::string& path) {
    console_list = path.empty() ? kActiveConsoles : path;
}

}  // namespace line
