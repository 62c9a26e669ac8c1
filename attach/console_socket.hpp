#pragma once
// The visit's console socket: a listening Unix socket named after the node
// in the sysop's console directory, mode 0600, removed when it goes (and by
// a crash); only the door's own user or root gets through its accept.

#include <functional>
#include <optional>
#include <string>

namespace attach {

using LogLine = std::function<void(const std::string&)>;

class ConsoleSocket {
public:
    // Listens at dir/node. nullopt, with one line to log saying why, when
    // dir is not the door user's own and closed to everyone else, when
    // another live visit listens there, or when the socket cannot be made.
    static std::optional<ConsoleSocket> open(const std::string& dir, const std::string& node, const LogLine& log);
    ~ConsoleSocket();
    ConsoleSocket(ConsoleSocket&& other) noexcept;
    ConsoleSocket& operator=(ConsoleSocket&&) = delete;

    int fd() const { return fd_; }
    const std::string& node() const { return node_; }
    // A new connection of a trusted user, non-blocking; -1 when none is
    // waiting. Others are closed at once and logged.
    int accept_trusted(const LogLine& log);
    // Stops listening and removes the socket; safe to call more than once.
    void close();

private:
    ConsoleSocket(int fd, std::string path, std::string node);

    int fd_ = -1;
    std::string path_;
    std::string node_;
};

// The socket's name for a node: its number when the board gave one, else
// the node directory's name, with any byte a file name should not hold made
// '_'; "" when nothing fits.
std::string node_name(int number, const std::string& node_dir);

}  // namespace attach
