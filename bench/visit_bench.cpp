// The program's costs as a caller and the machine feel them: the real door
// on pseudo-terminals, each figure beside a reference measured in the same
// run, printed as one table with the machine it ran on.

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/figures.hpp"
#include "tests/e2e/pty.hpp"

namespace bench {

double ms_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void progress(const std::string& what) {
    std::fprintf(stderr, "measuring: %s\n", what.c_str());
}

namespace {

std::string cpu_model() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

void machine_print() {
    utsname names{};
    uname(&names);
    std::printf("machine: %ld CPUs (nproc), %s, Linux %s\n", sysconf(_SC_NPROCESSORS_ONLN), cpu_model().c_str(),
                names.release);
}

// The figures by name, in the order they run.
constexpr struct {
    const char* name;
    std::vector<Row> (*measure)();
} kFigures[] = {
    {"start", start_figures}, {"memory", memory_figures}, {"keys", key_figures},
    {"idle", idle_figures},   {"crowd", crowd_figures},
};

bool wanted(const char* name, int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == name)
            return true;
    return argc == 1;
}

}  // namespace
}  // namespace bench

// visit_bench [start] [memory] [keys] [idle] [crowd]: the figures named, or all.
int main(int argc, char** argv) {
    using namespace bench;
    if (!e2e::pty_available()) {
        std::puts("no pty: benchmark not run");
        return 77;
    }
    std::vector<Row> rows;
    bool complete = true;
    for (const auto& figure : kFigures) {
        if (!wanted(figure.name, argc, argv))
            continue;
        std::vector<Row> more = figure.measure();
        complete = complete && !more.empty();
        rows.insert(rows.end(), more.begin(), more.end());
    }
    machine_print();
    table_print(rows);
    if (!complete)
        std::puts("some figures could not be measured");
    return complete ? 0 : 1;
}
