#pragma once
// What the kernel knows about a running process: its CPU time, how often it
// was woken, its peak memory.

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace bench {

// Nanoseconds the main thread has run on a CPU (the door has no other).
std::optional<std::uint64_t> cpu_ns(pid_t pid);
// Voluntary and involuntary context switches of the main thread.
std::optional<std::uint64_t> context_switches(pid_t pid);
// Peak resident memory (VmHWM), in KiB.
std::optional<std::uint64_t> peak_resident_kib(pid_t pid);
// The pages no other process shares, clean and dirty, in KiB: what one more
// such process costs.
std::optional<std::uint64_t> private_kib(pid_t pid);

// Two readings of one process, a known wall time apart.
struct Usage {
    std::uint64_t cpu_ns = 0;
    std::uint64_t switches = 0;
};
std::optional<Usage> usage_of(pid_t pid);

}  // namespace bench
