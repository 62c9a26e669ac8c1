#include "common/program_end.hpp"

#include <utility>

void program_end(int code, std::string message) {
    throw ProgramEnd{code, std::move(message)};
}
