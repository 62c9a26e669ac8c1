/*
 * Turns hellos, messages, sizes and status records into bytes and back, in pairs: what one
 * function writes, its partner reads. The text forms are cut by split and their numbers read by
 * number, so a missing or extra separator changes the field count and fails the parse. Nothing is
 * kept between calls; a receiver of messages owns the byte buffer that message_take consumes. The
 * last two functions serve the socket itself, before any of these bytes flow.
 */
#include "common/console_protocol.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <sstream>
#include <vector>

namespace console_protocol {
namespace {

constexpr int kMaxSide = 1000;

// Empty fields are kept: "a  b" gives "a", "" and "b", and empty text gives one empty field. The
// views point into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        fields.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

// The whole text must be one decimal int: empty text, "+5", "5x" and an overflow fail, while "-5"
// passes and is left to side. "5x" still stores 5 in value.
bool number(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool flag(std::string_view text, bool& value) {
    value = text == "1";
    return text == "0" || text == "1";
}

bool side(int value) {
    return value > 0 && value <= kMaxSide;
}

// A terminal type is a name, never a path: terminfo would read a file by it.
bool term_name(std::string_view term) {
    if (term.empty() || term.size() > 64 || term.front() == '.')
        return false;
    // The cast matters: isalnum is undefined for a negative char.
    for (char c : term)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '+'))
            return false;
    return true;
}

}  // namespace

std::string hello_line(const Hello& hello) {
    if (hello.list)
        return "list\n";
    std::ostringstream line;
    line << "attach " << hello.term << ' ' << hello.rows << ' ' << hello.cols << ' ' << (hello.utf8 ? 1 : 0) << ' '
         << (hello.takeover ? 1 : 0) << '\n';
    return line.str();
}

std::optional<Hello> hello_parse(std::string_view line) {
    Hello hello;
    if (line == "list") {
        hello.list = true;
        return hello;
    }
    const std::vector<std::string_view> fields = split(line, ' ');
    // The count is tested first, since the later tests index up to fields[5].
    if (fields.size() != 6 || fields[0] != "attach" || !term_name(fields[1]) || !number(fields[2], hello.rows) ||
        !number(fields[3], hello.cols) || !side(hello.rows) || !side(hello.cols) || !flag(fields[4], hello.utf8) ||
        !flag(fields[5], hello.takeover))
        return std::nullopt;
    hello.term = fields[1];
    return hello;
}

// The cut keeps the length within its two bytes. A payload of 300 bytes gets the length bytes 1
// and 44, as 1 * 256 + 44 = 300.
std::string message(char type, std::string_view payload) {
    payload = payload.substr(0, kMaxPayload);
    std::string bytes{type, static_cast<char>(payload.size() >> 8), static_cast<char>(payload.size() & 0xFF)};
    bytes.append(payload);
    return bytes;
}

// An incomplete message leaves bytes untouched, so the caller can append more and ask again.
// Several messages may have arrived together, hence one call for each until nullopt.
std::optional<Message> message_take(std::string& bytes) {
    if (bytes.size() < kHeaderSize)
        return std::nullopt;
    // Without the unsigned casts a length byte above 0x7F would be sign-extended and spoil the
    // sum.
    const std::size_t length =
        static_cast<std::size_t>(static_cast<unsigned char>(bytes[1])) << 8 | static_cast<unsigned char>(bytes[2]);
    if (bytes.size() < kHeaderSize + length)
        return std::nullopt;
    Message taken{bytes[0], bytes.substr(kHeaderSize, length)};
    bytes.erase(0, kHeaderSize + length);
    return taken;
}

std::string size_payload(int rows, int cols) {
    return std::to_string(rows) + " " + std::to_string(cols);
}

// rows and cols may already be overwritten when this returns false.
bool size_parse(std::string_view payload, int& rows, int& cols) {
    const std::vector<std::string_view> fields = split(payload, ' ');
    return fields.size() == 2 && number(fields[0], rows) && number(fields[1], cols) && side(rows) && side(cols);
}

// The fields are written as they are, so they must hold no tab or line end.
std::string status_line(const Status& status) {
    return status.node + '\t' + status.name + '\t' + std::to_string(status.minutes) + '\t' + status.activity + '\n';
}

// Expects the line without its line end, which would otherwise stay in activity.
std::optional<Status> status_parse(std::string_view line) {
    const std::vector<std::string_view> fields = split(line, '\t');
    Status status;
    if (fields.size() != 4 || !number(fields[2], status.minutes))
        return std::nullopt;
    status.node = fields[0];
    status.name = fields[1];
    status.activity = fields[3];
    return status;
}

bool peer_trusted(int fd, long* uid) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    if (uid)
        *uid = static_cast<long>(peer.uid);
    return peer.uid == ::geteuid() || peer.uid == 0;
}

bool socket_address(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The terminating null needs a byte too: with a 108-byte sun_path, 107 characters fit and 108
    // do not.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace console_protocol
