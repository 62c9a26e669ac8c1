/*
 * Makes, guards and removes the socket file of one visit's console. Opening checks the directory,
 * builds the address, clears a dead socket of the same name and only then binds; a failure at any
 * of these steps logs one line and gives nullopt. The object that results owns the descriptor and
 * the file together: closing gives up both, and a moved-from object owns neither. Connections are
 * then taken one at a time, with the peer's uid checked before a descriptor is handed out.
 */
#include "attach/console_socket.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/console_protocol.hpp"
#include "common/crash_restore.hpp"

namespace attach {
namespace {

// Why dir cannot hold the console sockets; "" when it can.
std::string directory_fault(const std::string& dir) {
    struct stat info {};
    // stat follows a symbolic link, so the directory it leads to is the one judged.
    if (::stat(dir.c_str(), &info) != 0)
        return dir + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return dir + " is not a directory";
    if (info.st_uid != ::geteuid())
        return dir + " belongs to uid " + std::to_string(info.st_uid) + ", not to the door's uid " +
               std::to_string(::geteuid());
    // Whoever can write here could put a socket of their own in place of ours. Mode 0755 passes,
    // 0775 does not.
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return dir + " is writable by its group or by others";
    return {};
}

// What stands at path: nothing, a socket nobody listens on (a killed
// visit's, removed here), a live one, or something else.
enum class Taken { free, live, other };

Taken clear_stale(const std::string& path, const sockaddr_un& address) {
    struct stat info {};
    // lstat looks at a link itself, so a symbolic link counts as other and is left alone.
    if (::lstat(path.c_str(), &info) != 0)
        return Taken::free;
    if (!S_ISSOCK(info.st_mode))
        return Taken::other;
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Only ECONNREFUSED shows that nobody listens. Any other outcome, even no descriptor for the
    // probe, counts as live, so that a running visit never loses its socket.
    const bool refused = probe >= 0 &&
                         ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                         errno == ECONNREFUSED;
    if (probe >= 0)
        ::close(probe);
    if (!refused)
        return Taken::live;
    ::unlink(path.c_str());
    return Taken::free;
}

// The socket made with no access for group and others from its first moment.
int listen_at(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The mask leaves at most 0600 as bind creates the file. It belongs to the whole process, so
    // it is put back at once.
    const mode_t before = ::umask(0177);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(before);
    if (!bound || ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 4) != 0) {
        // Removed only if our bind made it; otherwise the file at that path is someone else's.
        if (bound)
            ::unlink(address.sun_path);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool name_byte(char c) {
    // The cast matters: isalnum is undefined for a negative char other than EOF.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
}

}  // namespace

std::optional<ConsoleSocket> ConsoleSocket::open(const std::string& dir, const std::string& node, const LogLine& log) {
    const std::string prefix = "console for node " + node + ": none offered: ";
    if (const std::string fault = directory_fault(dir); !fault.empty()) {
        log(prefix + fault);
        return std::nullopt;
    }
    const std::string path = dir + "/" + node;
    sockaddr_un address;
    // An empty name would make the path the directory itself.
    if (node.empty() || !console_protocol::socket_address(path, address)) {
        log(prefix + "no socket name fits in " + dir);
        return std::nullopt;
    }
    const Taken taken = clear_stale(path, address);
    if (taken != Taken::free) {
        log(prefix + path + (taken == Taken::live ? " is another visit's" : " is not a socket"));
        return std::nullopt;
    }
    const int fd = listen_at(address);
    if (fd < 0) {
        log(prefix + path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    // Registered only after the bind has worked, so that a crash before this cannot remove a file
    // that is not ours.
    crash_restore_unlink(path.c_str());
    return ConsoleSocket(fd, path, node);
}

ConsoleSocket::ConsoleSocket(int fd, std::string path, std::string node)
    : fd_(fd), path_(std::move(path)), node_(std::move(node)) {}

// The -1 left in other makes its destructor return early; otherwise it would unlink the socket
// that this object now owns.
ConsoleSocket::ConsoleSocket(ConsoleSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), node_(std::move(other.node_)) {}

ConsoleSocket::~ConsoleSocket() {
    close();
}

void ConsoleSocket::close() {
    // A negative fd_ means closed already or moved from. Below, the file goes before the
    // descriptor: once the descriptor is closed, another visit could bind at this path, and a late
    // unlink would remove its socket.
    if (fd_ < 0)
        return;
    ::unlink(path_.c_str());
    crash_restore_unlink_forget();
    ::close(fd_);
    fd_ = -1;
}

int ConsoleSocket::accept_trusted(const LogLine& log) {
    // A refused connection does not end the search, so a trusted one queued behind it is still
    // found in the same call.
    for (;;) {
        if (fd_ < 0)
            return -1;
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return -1;
        long uid = -1;
        if (console_protocol::peer_trusted(fd, &uid))
            return fd;
        ::close(fd);
        log("console for node " + node_ + ": a connection from uid " + std::to_string(uid) + " refused");
    }
}

std::string node_name(int number, const std::string& node_dir) {
    if (number > 0)
        return std::to_string(number);
    std::string name;
    // The full path gives even "." a name: a directory "/bbs/node 1" becomes "node_1". If realpath
    // fails, the result is "".
    if (char* real = ::realpath(node_dir.empty() ? "." : node_dir.c_str(), nullptr)) {
        name = real;
        std::free(real);
    }
    // Keeps what follows the last slash; for "/" nothing is left, and open refuses the empty name.
    name.erase(0, name.find_last_of('/') + 1);
    for (char& c : name)
        if (!name_byte(c))
            c = '_';
    // A leading dot would hide the socket from a plain listing: ".bbs" becomes "_bbs".
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    return name;
}

}  // namespace attach
