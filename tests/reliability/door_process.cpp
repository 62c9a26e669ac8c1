/*
 * Reads a running door's state from /proc, polling where it has to wait for something to appear. A
 * process can vanish between two reads, so failed lookups become an empty path, -1, false or no
 * value, and the waiting functions simply look again until their deadline. The door is recognised
 * by parent, executable and working directory together, so several tests can each find their own.
 */
#include "tests/reliability/door_process.hpp"

#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "tests/e2e/process.hpp"

namespace e2e {
namespace fs = std::filesystem;
namespace {

constexpr std::chrono::microseconds kPollStep{100};

fs::path link_target(const fs::path& link) {
    std::error_code error;
    fs::path target = fs::read_symlink(link, error);
    return error ? fs::path() : target;
}

// The parent pid from /proc/PID/stat: the field after the state letter,
// which follows the name's closing parenthesis.
pid_t parent_of(const fs::path& proc_entry) {
    // The name may itself contain parentheses, so the last one is searched for. In "12 (a) b) S 7
    // 1" the parent starts four characters after it, giving 7.
    std::ifstream stat(proc_entry / "stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size())
        return -1;
    return static_cast<pid_t>(std::stol(text.substr(close + 4)));
}

// Between fork and exec the child still shows the test program as its executable, so it is passed
// over until the door is really running. Files are compared by identity, so a differently spelt
// path to the same directory matches.
bool is_door_in(const fs::path& proc_entry, const fs::path& dir) {
    std::error_code error;
    const fs::path exe = link_target(proc_entry / "exe");
    return parent_of(proc_entry) == ::getpid() &&
           (fs::equivalent(exe, fs::path(BRAKMOR_PATH), error) ||
            fs::equivalent(exe, fs::path(BRAKMOR_STEPPED_PATH), error)) &&
           fs::equivalent(link_target(proc_entry / "cwd"), dir, error);
}

std::optional<pid_t> find_door(const fs::path& dir) {
    std::error_code error;
    // Stepping with an error code keeps a failing scan from throwing; it ends the loop instead.
    for (fs::directory_iterator it("/proc", error); !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos && is_door_in(it->path(), dir))
            return static_cast<pid_t>(std::stol(name));
    }
    return std::nullopt;
}

}  // namespace

std::optional<pid_t> door_pid(const fs::path& dir, std::chrono::milliseconds timeout) {
    const auto give_up = std::chrono::steady_clock::now() + timeout;
    // The scan comes before the clock is checked, so even a zero timeout gets one look.
    do {
        if (auto pid = find_door(dir))
            return pid;
        std::this_thread::sleep_for(kPollStep);
    } while (std::chrono::steady_clock::now() < give_up);
    return std::nullopt;
}

long peak_memory_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // The number follows the six-character label; "VmHWM:  5120 kB" gives 5120. A process that has
    // exited but is not yet reaped has no such line, which gives -1.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

long long bytes_read(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string line; std::getline(io, line);)
        if (line.rfind("rchar:", 0) == 0)
            return std::stoll(line.substr(6));
    return -1;
}

bool holds_caller_line(pid_t pid) {
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    // Other descriptors open on the same terminal as standard input are the sysop's too and must
    // not count as the caller's line.
    const std::string own_terminal = link_target(fds / "0").string();
    std::error_code stepped_error;
    const bool stepped = fs::equivalent(link_target("/proc/" + std::to_string(pid) + "/exe"),
                                        fs::path(BRAKMOR_STEPPED_PATH), stepped_error);
    std::error_code error;
    for (fs::directory_iterator it(fds, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        // Skipped only for the stepped program; in the ordinary one a socket with this number
        // counts as the line.
        if (stepped && it->path().filename() == std::to_string(kControlFd))
            continue;  // the control socket
        const std::string target = link_target(it->path()).string();
        if (target != own_terminal && (target.rfind("/dev/pts/", 0) == 0 || target.rfind("socket:", 0) == 0))
            return true;
    }
    return false;
}

bool wait_caller_line_open(pid_t pid, std::chrono::milliseconds timeout) {
    const auto give_up = std::chrono::steady_clock::now() + timeout;
    while (!holds_caller_line(pid)) {
        if (std::chrono::steady_clock::now() >= give_up)
            return false;
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

}  // namespace e2e
