#pragma once
// What a visit's console socket and brakmor-console say to each other.
//
// The client opens with one line:
//   "attach TERM ROWS COLS UTF8 TAKEOVER\n"  (UTF8, TAKEOVER: 0 or 1)
//   "list\n"                                 (the visit's particulars)
// After an attach line it sends messages of a type byte, a two-byte length
// (high byte first) and that many bytes:
//   'k'  key bytes as the terminal sent them
//   'z'  the terminal's new size, "ROWS COLS"
// The door answers an attach with "ok NODE\n" and then terminal bytes until
// the visit ends or another console takes over, or with "busy NODE\n" while
// another console is attached; a list with one line,
// "NODE\tNAME\tMINUTES\tACTIVITY\n". Either side closes a connection from a
// user other than its own or root before a byte.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct sockaddr_un;

namespace console_protocol {

struct Hello {
    bool list = false;
    std::string term;
    int rows = 0;
    int cols = 0;
    bool utf8 = false;
    bool takeover = false;
};

struct Status {
    std::string node;
    std::string name;
    int minutes = 0;
    std::string activity;  // menu, hunt, chat or help
};

constexpr char kKeys = 'k';
constexpr char kSize = 'z';
constexpr std::size_t kHeaderSize = 3;
constexpr std::size_t kMaxPayload = 0xFFFF;
constexpr std::size_t kMaxHello = 256;

std::string hello_line(const Hello& hello);
// The hello in a line without its line end; nullopt when it is none.
std::optional<Hello> hello_parse(std::string_view line);

// One message; payload longer than kMaxPayload is cut.
std::string message(char type, std::string_view payload);
struct Message {
    char type;
    std::string payload;
};
// Takes the first whole message off the front of bytes; nullopt while it is
// incomplete.
std::optional<Message> message_take(std::string& bytes);

std::string size_payload(int rows, int cols);
// Rows and cols of a size message; false when it holds none.
bool size_parse(std::string_view payload, int& rows, int& cols);

std::string status_line(const Status& status);
std::optional<Status> status_parse(std::string_view line);

// The other end of a connected Unix socket is this process's own user or
// root (SO_PEERCRED); its uid in *uid either way when known.
bool peer_trusted(int fd, long* uid = nullptr);

// The Unix socket address of path; false when path does not fit in it.
bool socket_address(const std::string& path, sockaddr_un& address);

}  // namespace console_protocol
