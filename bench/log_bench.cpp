// What a log entry costs: every hunt ends with one, and on a busy board many
// hunts end in the same second. Entries go to Brakmor.Log in a directory of
// its own, beside a drop file and a configuration as a node has them.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/results.hpp"
#include "door/files/log.hpp"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kEntries = 5000;
constexpr int kRounds = 7;

double entry_us() {
    const auto start = SteadyClock::now();
    for (int i = 0; i < kEntries; ++i)
        log_write("User went %d for %d and won %d minutes.\n", 2, 5, 12);
    return std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count() / kEntries;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    char name[] = "/tmp/brakmor-log-bench-XXXXXX";
    if (!::mkdtemp(name)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path node = name;
    const fs::path before = fs::current_path();
    fs::current_path(node);
    for (const char* file : {"DORINFO1.DEF", "Brakmor.Cfg", "Corvale.Tym"})
        std::ofstream(file) << "\r\n";
    log_start();
    std::vector<double> rounds;
    for (int i = 0; i < kRounds; ++i) {
        rounds.push_back(entry_us());
        fs::remove("Brakmor.Log");  // each round starts from an empty log
    }
    fs::current_path(before);
    fs::remove_all(node);
    std::printf("log entry at a hunt's end: %.2f us (median of %d rounds of %d; fastest %.2f, slowest %.2f)\n",
                bench::median(rounds), kRounds, kEntries, bench::quantile(rounds, 0), bench::quantile(rounds, 1));
    return 0;
}
