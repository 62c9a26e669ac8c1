// What the line costs: writes for one game screen, and the machine's time
// while a caller sits idle at a prompt.

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/wait.hpp"
#include "line/fd_line.hpp"
#include "line/line_driver.hpp"
#include "line/port.hpp"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kPictureSize = 2048;
constexpr int kIdleSeconds = 10;
constexpr unsigned kGoalWrites = 4;
constexpr double kGoalWakeupsPerSecond = 2.0;
constexpr double kGoalIdleCpuPercent = 0.02;

// Bytes like the game screen's: colours, cursor moves, a framed field of
// box-drawing characters, the guns and the counter line.
std::string game_screen_picture() {
    // The fixed start is 19 bytes and each pass adds 63 or 64, so stopping 64 short of the size
    // can't overshoot. Here the loop ends at 1990 bytes, the counter line brings 2027, and resize
    // pads with 21 spaces to exactly 2048.
    std::string picture = "\x1b[2J\x1b[1;1H\x1b[0;1;33m";
    for (int row = 5; picture.size() < kPictureSize - 64; ++row) {
        // The cursor row stays within 1 to 23: row 5 gives 6, row 22 gives 23, and row 23 wraps to
        // 1.
        picture += "\x1b[" + std::to_string(row % 23 + 1) + ";11H\x1b[0;32m\xb3";
        picture += std::string(40, static_cast<char>(row % 2 ? 0xb0 : ' '));
        picture += "\x1b[1;37m\xb3";
    }
    picture += "\x1b[4;11H\x1b[1;36mPrice 2  Minutes 57\x1b[0m";
    picture.resize(kPictureSize, ' ');
    return picture;
}

double seconds_of(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double cpu_seconds() {
    // Counts user and system time of the whole process, all threads together, so only the
    // difference of two readings says what a stretch of work cost.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

double elapsed_ms(SteadyClock::time_point since) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - since).count();
}

// Reads the caller's side until the whole picture is in.
std::size_t read_picture(int caller) {
    std::size_t got = 0;
    char buffer[4096];
    pollfd wait{caller, POLLIN, 0};
    // Two seconds without data end the loop as well, so a short count means that bytes went
    // missing rather than a hang.
    while (got < kPictureSize && ::poll(&wait, 1, 2000) == 1) {
        const ssize_t n = ::read(caller, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// The output layer asks for the carrier before every byte; the menu's wait
// then writes what was queued.
void send_picture(int caller) {
    const std::string picture = game_screen_picture();
    // The write counter belongs to FdLine; with another driver the reference cast throws
    // std::bad_cast.
    auto& core = dynamic_cast<line::FdLine&>(*line::line_driver());
    // The counter is a running total, so the picture's share is the difference from this reading.
    const std::uint64_t writes_before = core.write_calls();
    std::atomic<std::size_t> received{0};
    const auto start = SteadyClock::now();
    // The reader starts before the first byte goes out, so the pty is drained during the sending.
    // It holds references to locals and must be joined before they go.
    std::thread reader([&] { received = read_picture(caller); });
    for (const char c : picture)
        if (port_carrier())
            port_send(static_cast<std::uint8_t>(c));
    core.flush_output();
    const double queued_ms = elapsed_ms(start);
    // After the join the received count is final. If bytes are missing, the reader's two-second
    // timeout is part of the arrival time.
    reader.join();
    const double arrived_ms = elapsed_ms(start);
    const std::uint64_t writes = core.write_calls() - writes_before;
    std::printf("picture: %zu bytes sent, %zu received\n", picture.size(), received.load());
    std::printf("  write calls        %6llu      goal <= %u  %s\n",
                static_cast<unsigned long long>(writes), kGoalWrites,
                writes <= kGoalWrites ? "ok" : "MISSED");
    std::printf("  send + flush       %9.3f ms\n", queued_ms);
    std::printf("  until all arrived  %9.3f ms\n", arrived_ms);
}

// A caller who types nothing, at a prompt: one pass of the input loop, then
// the wait.
void idle_at_prompt() {
    const double cpu_before = cpu_seconds();
    const auto start = SteadyClock::now();
    long wakeups = 0;
    // The time is checked only between waits, so the last wait can run past ten seconds; the rates
    // below therefore divide by the measured time.
    while (elapsed_ms(start) < kIdleSeconds * 1000.0) {
        if (port_data_ready())
            port_receive();
        door_wait();
        ++wakeups;
    }
    const double seconds = elapsed_ms(start) / 1000.0;
    const double cpu = cpu_seconds() - cpu_before;
    const double per_second = static_cast<double>(wakeups) / seconds;
    // Over ten seconds, 2 ms of CPU is 0.02 %, which already misses the goal because the
    // comparison is strict.
    const double percent = cpu / seconds * 100.0;
    std::printf("idle at a prompt: %.1f s\n", seconds);
    std::printf("  wake-ups           %6.2f /s   goal <= %.0f /s  %s\n", per_second,
                kGoalWakeupsPerSecond, per_second <= kGoalWakeupsPerSecond ? "ok" : "MISSED");
    std::printf("  CPU                %8.4f %%   goal < %.2f %% of one core  %s\n", percent,
                kGoalIdleCpuPercent, percent < kGoalIdleCpuPercent ? "ok" : "MISSED");
    std::printf("  (%.3f ms of CPU in all)\n", cpu * 1000.0);
}

}  // namespace

int main() {
    int caller = -1, door = -1;
    if (::openpty(&caller, &door, nullptr, nullptr, nullptr) != 0) {
        std::puts("no pty: benchmark not run");
        // This status sets a missing pty apart from the 1 returned when the line does not open.
        return 77;
    }
    // The door's end is passed by descriptor number, 4 becoming "fd:4", so it has to stay open
    // while the line is in use.
    const std::string setting = "fd:" + std::to_string(door);
    ::setenv("BRAKMOR_COM1", setting.c_str(), 1);
    line::line_signals_install();
    if (port_init(0) != 0) {
        std::puts("the line did not open");
        return 1;
    }
    send_picture(caller);
    idle_at_prompt();
    line::line_shutdown();
    return 0;
}
