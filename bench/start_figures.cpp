// From the board's start of the door to the caller's complete welcome screen,
// and the write calls that carried it on the line.

#include <fstream>
#include <sstream>

#include "bench/bench_visit.hpp"
#include "bench/figures.hpp"

namespace bench {
namespace {

constexpr int kRuns = 10;
constexpr int kTracedRuns = 3;
constexpr std::chrono::milliseconds kWelcomeTimeout{5000};

struct Welcome {
    double ms = 0;          // from fork to the last byte at the caller
    std::size_t bytes = 0;  // the welcome screen and the prompt
};

// One visit to the menu prompt; ends it with Q and waits for the end.
std::optional<Welcome> welcome_once(BenchVisit& visit) {
    if (!visit.start())
        return std::nullopt;
    const auto at = visit.wait_for(kPromptEnd, 0, kWelcomeTimeout);
    if (!at)
        return std::nullopt;
    const Welcome welcome{ms_between(visit.started_at(), *at),
                          visit.received().find(kPromptEnd) + kPromptEnd.size()};
    visit.send("Q");
    if (!visit.wait_exit(kWelcomeTimeout))
        return std::nullopt;
    return welcome;
}

// cat started as the door is, without a locale, writing the welcome screen's bytes to the
// same kind of line: from its start to the last byte at the caller.
std::optional<double> cat_start_ms(const std::string& welcome) {
    VisitSetup cat = other_program("/bin/cat", {"welcome.bin"}, false);
    cat.line_on_stdio = true;
    BenchVisit visit(cat);
    std::ofstream(visit.node().node() / "welcome.bin", std::ios::binary) << welcome;
    if (!visit.start())
        return std::nullopt;
    const auto at = visit.wait_for(kPromptEnd, 0, kWelcomeTimeout);
    if (!at || !visit.wait_exit(kWelcomeTimeout))
        return std::nullopt;
    return ms_between(visit.started_at(), *at);
}

// The value of one line of strace's output: "write(5</dev/pts/3>, ""..., 120) = 120".
long written_to(const std::string& trace_line, const std::string& device) {
    if (trace_line.find("write") == std::string::npos || trace_line.find("<" + device + ">") == std::string::npos)
        return -1;
    const auto equals = trace_line.rfind("= ");
    return equals == std::string::npos ? -1 : std::stol(trace_line.substr(equals + 2));
}

// The write calls to the caller's line that carried the first `bytes`.
int write_calls_for(const std::string& trace, const std::string& device, std::size_t bytes) {
    std::istringstream lines(trace);
    std::string line;
    std::size_t written = 0;
    int calls = 0;
    while (written < bytes && std::getline(lines, line)) {
        const long n = written_to(line, device);
        if (n < 0)
            continue;
        ++calls;
        written += static_cast<std::size_t>(n);
    }
    return written >= bytes ? calls : -1;
}

std::optional<std::pair<int, std::size_t>> traced_writes() {
    VisitSetup traced;
    traced.wrapper = {kStrace, "-f", "-y", "-qq", "-s", "0", "-e", "trace=write,writev,pwrite64"};
    BenchVisit visit(traced);
    const auto welcome = welcome_once(visit);
    if (!welcome)
        return std::nullopt;
    const int calls = write_calls_for(visit.error_output(), visit.caller_slave(), welcome->bytes);
    if (calls < 0)
        return std::nullopt;
    return std::make_pair(calls, welcome->bytes);
}

Row writes_row() {
    std::vector<double> calls, bytes;
    for (int run = 0; run < kTracedRuns; ++run) {
        if (const auto traced = traced_writes()) {
            calls.push_back(traced->first);
            bytes.push_back(static_cast<double>(traced->second));
        }
    }
    const double measured = calls.empty() ? -1 : median(calls);
    return Row{"write calls to the line for the welcome screen (" + std::to_string(calls.size()) + " runs)",
               "stays 1", measured, "writes", measured == 1,
               "one write per byte of the picture", median(bytes), "bytes"};
}

}  // namespace

std::vector<Row> start_figures() {
    progress("start to the welcome screen, headless, " + std::to_string(kRuns) + " runs");
    std::vector<double> door_ms, cat_ms;
    VisitSetup headless;
    headless.console_drawn = false;  // as cat, nothing but the caller's line
    for (int run = 0; run < kRuns; ++run) {
        BenchVisit visit(headless);
        const auto welcome = welcome_once(visit);
        if (!welcome)
            continue;
        door_ms.push_back(welcome->ms);
        if (const auto cat = cat_start_ms(visit.received().substr(0, welcome->bytes)))
            cat_ms.push_back(*cat);
    }
    if (door_ms.empty() || cat_ms.empty())
        return {};
    const double measured = median(door_ms), reference = median(cat_ms);
    std::vector<Row> rows{{"start to the last byte of the welcome screen at the caller, headless (" +
                               std::to_string(door_ms.size()) + " runs)",
                           "at most 1.4 x cat", measured, "ms", measured <= 1.4 * reference,
                           "cat without a locale, started the same way, writing the same bytes to the same kind of line",
                           reference}};
    progress("write calls for the welcome screen, " + std::to_string(kTracedRuns) + " traced runs");
    rows.push_back(writes_row());
    return rows;
}

}  // namespace bench
