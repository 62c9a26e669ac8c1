#pragma once
// Files the door opens by name. Each is opened without waiting (a named pipe
// with no writer, a device) and used only when it is a regular file or a link
// to one; anything else counts as a file that cannot be opened.

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace file_ops {

// How long an append waits for the other nodes' lock on a shared file.
constexpr std::chrono::milliseconds kLockWait{1000};

// The regular file at path opened for reading, or nullptr.
std::FILE* open_for_reading(const std::string& path);

// A new file at path, created for writing only when no file of that name
// exists; readable and writable by its owner alone when owner_only (before
// its first byte), else as the umask allows. nullptr when it cannot be made.
std::FILE* create_new(const std::string& path, bool owner_only);

// Appends bytes to the regular file at path (created when missing), whole or
// not at all: under a write lock on the whole file, waited for at most
// lock_wait, and a write that falls short is cut back before the lock goes.
// False when nothing was appended.
bool append_whole(const std::string& path, std::string_view bytes,
                  std::chrono::milliseconds lock_wait = kLockWait);

// An entry of a directory; regular when it is a regular file or a link to one.
struct DirectoryEntry {
    std::string name;
    bool regular = false;
};

// When the file at path (links followed) was last modified, in nanoseconds
// of the wall clock; -1 when it cannot be seen.
long long modified_ns(const std::string& path);
// Whether path itself is a symbolic link (it is not followed).
bool is_symbolic_link(const std::string& path);
// Cuts the regular file at path (a link to one followed) to no bytes.
bool empty_in_place(const std::string& path);
// Writes what the stream holds through to the disk and closes it, whole or
// not: false when a write, the flush or the close failed.
bool sync_and_close(std::FILE* file);
// Writes the directory's entries through to the disk (a rename in it).
bool sync_directory(const std::string& dir);
// Why the regular file at path cannot be opened for reading, as the system
// words it ("No such file or directory"; "not a regular file").
std::string unreadable_reason(const std::string& path);

// The entries of dir ("" is the working directory) without "." and "..";
// none when it cannot be read.
std::vector<DirectoryEntry> directory_entries(const std::string& dir);
// Writes every byte to fd, a signal's interruption retried; false when a
// write fails or takes nothing.
bool write_all(int fd, std::string_view bytes);

// True when both descriptors are open on the same file.
bool same_file(int a, int b);

// Whether something is at path, links followed.
bool exists(const std::string& path);
bool remove(const std::string& path);
bool rename(const std::string& from, const std::string& to);
// The permission bits of the file at path, or -1 when it cannot be seen.
int permissions(const std::string& path);
bool permissions_set(const std::string& path, int mode);

// From here on a write past the file size limit fails with EFBIG, for the
// writer to handle, instead of ending the program with both terminals raw.
void file_size_signal_ignore();

}  // namespace file_ops
