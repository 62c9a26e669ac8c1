#pragma once
// The sysop's console as a visit offers it: the local terminal (or none,
// headless) together with a terminal attached over the console socket. Both
// are drawn from the same model, each by a renderer of its own for its type
// and size, and the attached terminal's keys are local keys. Nothing here
// waits for the attached terminal: a frame it cannot take now is dropped
// and the next is a full redraw.

#include <functional>
#include <memory>

#include "attach/console_socket.hpp"
#include "common/console_protocol.hpp"
#include "screen/screen_model.hpp"

namespace attach {

using StatusOf = std::function<console_protocol::Status()>;

std::unique_ptr<screen::LocalTerminal> attached_console(std::unique_ptr<screen::LocalTerminal> local,
                                                        ConsoleSocket socket, StatusOf status, LogLine log);

}  // namespace attach
