#include "bench/proc_stats.hpp"

#include <fstream>
#include <sstream>
#include <string>

namespace bench {
namespace {

std::string proc_path(pid_t pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// The number after "field:" in /proc/<pid>/<file> (status, smaps_rollup).
std::optional<std::uint64_t> proc_field(pid_t pid, const std::string& field, const char* file = "status") {
    std::ifstream in(proc_path(pid, file));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1));
    }
    return std::nullopt;
}

}  // namespace

// schedstat counts in nanoseconds, where stat would count in 10 ms ticks:
// an idle door runs for well under a tick a second.
std::optional<std::uint64_t> cpu_ns(pid_t pid) {
    std::ifstream in(proc_path(pid, "schedstat"));
    std::uint64_t on_cpu = 0;
    if (!(in >> on_cpu))
        return std::nullopt;
    return on_cpu;
}

std::optional<std::uint64_t> context_switches(pid_t pid) {
    const auto voluntary = proc_field(pid, "voluntary_ctxt_switches");
    const auto involuntary = proc_field(pid, "nonvoluntary_ctxt_switches");
    if (!voluntary || !involuntary)
        return std::nullopt;
    return *voluntary + *involuntary;
}

std::optional<std::uint64_t> peak_resident_kib(pid_t pid) {
    return proc_field(pid, "VmHWM");
}

std::optional<std::uint64_t> private_kib(pid_t pid) {
    const auto clean = proc_field(pid, "Private_Clean", "smaps_rollup");
    const auto dirty = proc_field(pid, "Private_Dirty", "smaps_rollup");
    if (!clean || !dirty)
        return std::nullopt;
    return *clean + *dirty;
}

std::optional<Usage> usage_of(pid_t pid) {
    const auto cpu = cpu_ns(pid);
    const auto switches = context_switches(pid);
    if (!cpu || !switches)
        return std::nullopt;
    return Usage{*cpu, *switches};
}

}  // namespace bench
