#include "door/visit.hpp"

#include <cstdio>

#include "door/program_end.hpp"

int visit_main(int argc, char** argv) {
    (void)argv;
    try {
        if (argc != 2)
            program_end(1, "\n\n\bOops!  The correct way to run Brakmor is to pass the parameter to DORINFO1.DEF.");
        return 0;
    } catch (const ProgramEnd& end) {
        std::fputs(end.message.c_str(), stdout);
        return end.code;
    }
}
