// A sealed layer using only what its allow-list gives it: strings,
// containers, formatting into memory, arithmetic, exceptions.
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

int low_value();

std::string sealed_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", std::lround(value));
    std::map<std::string, std::vector<int>> table{{text, {low_value()}}};
    if (table.empty()) {
        throw std::runtime_error("no rows");
    }
    return table.begin()->first + std::to_string(table.begin()->second.front());
}
