#include "line/line_driver.hpp"

namespace line {

// Placeholder until the drivers land: no line can be opened yet.
std::unique_ptr<LineDriver> line_open(int) {
    return nullptr;
}

}  // namespace line
