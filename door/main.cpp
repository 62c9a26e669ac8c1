/*
 * Passes the arguments on unchanged and returns visit_main's result as the exit code.
 */
#include "door/visit.hpp"

int main(int argc, char** argv) {
    return visit_main(argc, argv);
}
