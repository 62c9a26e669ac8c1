#include "common/file_ops.hpp"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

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

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The directory's own word on the entry's kind when it has one; a link, or a
// file system that does not say, is looked up.
bool entry_is_regular(DIR* dir, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return entry.d_type == DT_REG;
    struct stat status {};
    return ::fstatat(::dirfd(dir), entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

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

std::vector<DirectoryEntry> directory_entries(const std::string& dir) {
    std::vector<DirectoryEntry> entries;
    DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!listing)
        return entries;
    while (const dirent* entry = ::readdir(listing)) {
        if (!is_dot_or_dot_dot(entry->d_name))
            entries.push_back({entry->d_name, entry_is_regular(listing, *entry)});
    }
    ::closedir(listing);
    return entries;
}

bool same_file(int a, int b) {
    struct stat first {}, second {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

bool remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

int permissions(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

bool permissions_set(const std::string& path, int mode) {
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

long long modified_ns(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return -1;
    return static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000LL + status.st_mtim.tv_nsec;
}

bool is_symbolic_link(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool empty_in_place(const std::string& path) {
    const int fd = open_regular(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool emptied = ::ftruncate(fd, 0) == 0;
    return ::close(fd) == 0 && emptied;
}

bool sync_and_close(std::FILE* file) {
    bool whole = std::fflush(file) == 0;
    whole = ::fsync(::fileno(file)) == 0 && whole;
    return std::fclose(file) == 0 && whole;
}

bool sync_directory(const std::string& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::string unreadable_reason(const std::string& path) {
    const int fd = open_regular(path, O_RDONLY);
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        return "it could be read a moment ago";
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return "not a regular file";
    return std::strerror(error);
}

void file_size_signal_ignore() {
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace file_ops
