#include <unistd.h>

#include "line/line_openers.hpp"

namespace line {
namespace {

// Standard input and output as the board left them; a terminal there is
// raw for the visit and the sysop's console stays headless.
class StdioLine final : public FdLine {
public:
    StdioLine() : FdLine(STDIN_FILENO, STDOUT_FILENO, false) {}
    bool owns_standard_io() const override { return true; }
};

}  // namespace

std::unique_ptr<FdLine> open_stdio_line() {
    return std::make_unique<StdioLine>();
}

}  // namespace line
