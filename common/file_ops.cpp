#include "common/file_ops.hpp"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace file_ops {
namespace {

constexpr long kLockRetryNs = 2'000'000;

// The opening itself never waits: a pipe without a writer or reader and a
// serial port without a carrier answer at once. Only a regular file is kept,
// and it then reads and writes as any file does.
int open_regular(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat status {};
    const int file_flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || file_flags < 0 ||
        ::fcntl(fd, F_SETFL, file_flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct flock whole_file(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file, however long
    return lock;
}

// An open-file-description lock, so that it belongs to this open file alone
// and no other descriptor of the process can drop it.
bool lock_within(int fd, std::chrono::milliseconds wait) {
    struct flock lock = whole_file(F_WRLCK);
    const auto give_up = std::chrono::steady_clock::now() + wait;
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if ((errno != EAGAIN && errno != EACCES && errno != EINTR) ||
            std::chrono::steady_clock::now() >= give_up)
            return false;
        // Another node holds it for the few microseconds of one entry; asking
        // again soon needs no timer or signal of our own.
        const timespec pause{0, kLockRetryNs};
        ::nanosleep(&pause, nullptr);
    }
    return true;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Under the lock no other node appends, so the length read here is where
// this entry begins, and cutting back to it removes this entry alone.
bool append_locked(int fd, std::string_view bytes) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    if (write_all(fd, bytes))
        return true;
    [[maybe_unused]] const int cut = ::ftruncate(fd, status.st_size);
    return false;
}

// A stream over fd, which it then owns; nullptr (fd closed) when there is none.
std::FILE* stream_of(int fd, const char* mode) {
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, mode);
    if (!file)
        ::close(fd);
    return file;
}

}  // namespace

std::FILE* open_for_reading(const std::string& path) {
    return stream_of(open_regular(path, O_RDONLY), "rb");
}

std::FILE* create_new(const std::string& path, bool owner_only) {
    const mode_t mode = owner_only ? 0600 : 0666;
    return stream_of(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode), "wb");
}

bool append_whole(const std::string& path, std::string_view bytes, std::chrono::milliseconds lock_wait) {
    const int fd = open_regular(path, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0)
        return false;
    bool appended = false;
    if (lock_within(fd, lock_wait)) {
        appended = append_locked(fd, bytes);
        struct flock unlock = whole_file(F_UNLCK);
        ::fcntl(fd, F_OFD_SETLK, &unlock);
    }
    ::close(fd);
    return appended;
}

void file_size_signal_ignore() {
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace file_ops
