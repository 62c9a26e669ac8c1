// The floor under a hunt's step: the least a program can do to send a step
// on time. It opens the line BRAKMOR_COM1 names, raw, as the door does, and
// at each whole second of CLOCK_MONOTONIC writes BYTES bytes in one call.
// It ends after SECONDS, or when the line hangs up.
//
//   step_floor BYTES SECONDS

#include <fcntl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

// Sleeps until the next whole second of CLOCK_MONOTONIC begins.
void sleep_to_next_second() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const timespec due{now.tv_sec + 1, 0};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* device = std::getenv("BRAKMOR_COM1");
    if (argc != 3 || device == nullptr)
        return 2;
    const int line = ::open(device, O_RDWR | O_NOCTTY);
    if (line < 0)
        return 1;
    termios raw{};
    if (tcgetattr(line, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(line, TCSANOW, &raw);
    }
    const std::vector<char> step(static_cast<std::size_t>(std::atoi(argv[1])), 'x');
    for (int second = std::atoi(argv[2]); second > 0; --second) {
        sleep_to_next_second();
        if (::write(line, step.data(), step.size()) < 0)
            return 0;
    }
    return 0;
}
