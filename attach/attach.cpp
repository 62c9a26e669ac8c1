/*
 * Swaps the installed terminal for a wrapper that joins it to a freshly opened console socket. The
 * terminal is taken only after the socket is open, so each early return leaves it as it was.
 */
#include "attach/attach.hpp"

#include <cstdlib>
#include <utility>

#include "attach/attached_console.hpp"
#include "attach/console_socket.hpp"
#include "common/system_log.hpp"

namespace attach {

void console_offer(const ConsoleOffer& offer) {
    const char* dir = std::getenv("BRAKMOR_CONSOLES");
    if (!dir || !*dir)
        return;
    // Both lambdas copy what they need, since the new terminal keeps them after offer has gone.
    LogLine log = [door_log = offer.log](const std::string& line) {
        system_log(line);
        if (door_log)
            door_log(line);
    };
    const std::string node = node_name(offer.node, offer.node_dir);
    std::optional<ConsoleSocket> socket = ConsoleSocket::open(dir, node, log);
    if (!socket)
        return;
    StatusOf status = [node, of = offer.status] {
        console_protocol::Status now = of ? of() : console_protocol::Status{};
        now.node = node;
        return now;
    };
    screen::terminal_install(
        attached_console(screen::terminal_take(), std::move(*socket), std::move(status), std::move(log)));
}

}  // namespace attach
