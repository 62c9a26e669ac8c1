// The telnet layer on any bytes a peer might send, in reads of any size:
// nothing crashes, and the door never gets more bytes than came in (commands
// are stripped, IAC IAC is one byte, CR LF and CR NUL are one CR).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_files.hpp"
#include "line/line_openers.hpp"

namespace {

// The first byte sets the size of each read (0: the whole input at once).
std::size_t read_size(std::uint8_t byte, std::size_t input_size) {
    const std::size_t size = byte % 32;
    return size == 0 ? input_size : size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::unique_ptr<line::LineFilter> telnet = line::make_telnet_filter();
    FUZZ_CHECK(telnet != nullptr);
    std::string greeting;
    telnet->greet(greeting);
    const std::string_view peer(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t chunk = read_size(data[0], peer.size());
    std::string door, answer;
    for (std::size_t at = 0; at < peer.size(); at += chunk) {
        telnet->decode(peer.substr(at, chunk), door, answer);
        FUZZ_CHECK(door.size() <= at + std::min(chunk, peer.size() - at));
    }
    // The door's own bytes go out with each 0xFF doubled and nothing more.
    std::string wire;
    telnet->encode(peer, wire);
    FUZZ_CHECK(wire.size() <= 2 * peer.size());
    return 0;
}
