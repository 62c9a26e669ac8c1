#include "line/line_state.hpp"

#include <unistd.h>

#include "line/port.hpp"

std::int16_t port_index = 0;

namespace line {

LineState line_state;

// The driver closes its line as it goes, first, while its last flush can
// still wait on the signal pipe; the pipe is closed here. The signal
// handlers stay installed: they write nowhere until the pipe is made again.
void line_reset() {
    line_state.installed.reset();
    for (int fd : line_state.signal_pipe)
        if (fd >= 0)
            ::close(fd);
    line_state = LineState{};
    port_index = 0;
}

}  // namespace line
