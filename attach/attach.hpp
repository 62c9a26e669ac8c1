#pragma once
// A visit's console on a Unix socket, for brakmor-console: offered when
// BRAKMOR_CONSOLES names the directory for the sockets.

#include <functional>
#include <string>

#include "common/console_protocol.hpp"

namespace attach {

struct ConsoleOffer {
    int node = 0;             // the board's node number; 0 when unknown
    std::string node_dir;     // the node directory, named instead then
    std::function<console_protocol::Status()> status;  // node left empty
    std::function<void(const std::string&)> log;       // the door's own log
};

// Wraps the installed terminal (or the headless console) in one that a
// sysop can attach to; changes nothing when BRAKMOR_CONSOLES is unset or
// empty, or when no socket can be offered (one line to the logs says why).
void console_offer(const ConsoleOffer& offer);

}  // namespace attach
