#include "bench/proc_stats.hpp"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

namespace bench {
namespace {

std::string proc_path(pid_t pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// The sum of the numbers after each "field:" in one reading of
// /proc/<pid>/<file> (status, smaps_rollup); nothing unless every field is there.
std::optional<std::uint64_t> proc_sum(pid_t pid, std::initializer_list<std::string_view> fields,
                                      const char* file = "status") {
    std::ifstream in(proc_path(pid, file));
    std::uint64_t sum = 0;
    std::size_t found = 0;
    for (std::string line; std::getline(in, line);) {
        for (std::string_view field : fields) {
            const bool named = line.size() > field.size() && line.compare(0, field.size(), field) == 0;
            if (named && line[field.size()] == ':') {
                sum += std::stoull(line.substr(field.size() + 1));
                ++found;
            }
        }
    }
    return found == fields.size() ? std::optional(sum) : std::nullopt;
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
    return proc_sum(pid, {"voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"});
}

std::optional<std::uint64_t> peak_resident_kib(pid_t pid) {
    return proc_sum(pid, {"VmHWM"});
}

std::optional<std::uint64_t> private_kib(pid_t pid) {
    return proc_sum(pid, {"Private_Clean", "Private_Dirty"}, "smaps_rollup");
}

std::optional<Usage> usage_of(pid_t pid) {
    const auto cpu = cpu_ns(pid);
    const auto switches = context_switches(pid);
    if (!cpu || !switches)
        return std::nullopt;
    return Usage{*cpu, *switches};
}

}  // namespace bench
