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

// The entries of dir ("" is the working directory) without "." and "..";
// none when it cannot be read.
std::vector<DirectoryEntry> directory_entries(const std::string& dir);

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
