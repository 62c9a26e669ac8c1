#pragma once
// DOS text files on Linux: names found case-insensitively, CR LF or LF read,
// CR LF written. The one text-file layer of the door.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_ops.hpp"

namespace dos {

// Whether a file name matches pattern regardless of case, as DOS compares
// names; a '?' in pattern stands for one letter or digit.
bool name_matches(std::string_view name, std::string_view pattern);

// Whether name is one of the temporary files a replacement of the file named
// target writes beside it (the target's name compared regardless of case).
bool is_temporary_of(std::string_view name, std::string_view target);

// The path of name in dir: the existing file whose name matches regardless
// of case, else dir/name in the spelling given. dir "" is the current one.
std::string find_path(std::string_view dir, std::string_view name);
// The same among entries already read from dir, for a caller that looks for
// several names in one directory.
std::string find_path_among(std::string_view dir, const std::vector<file_ops::DirectoryEntry>& entries,
                            std::string_view name);

// The last part of a path and the directory before it ("" when there is none,
// "/" for a file in the root).
std::string_view name_of(std::string_view path);
std::string directory_of(std::string_view path);
// The path from the root, for a line the sysop reads: a relative one is
// joined to the working directory ("" is the working directory itself).
std::string full_path(std::string_view path);

// A text file read as DOS text mode reads it: CR LF arrives as LF. Only a
// regular file opens; a pipe, a device or a directory is not open.
class TextReader {
public:
    // ctrl_z_ends: a Ctrl-Z is the end of the file for every read.
    explicit TextReader(const std::string& path, bool ctrl_z_ends = false);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    bool is_open() const { return file_ != nullptr; }
    // fgets with a limit: up to limit - 1 characters, stopping after a line
    // feed. Returns how many it read (a zero byte among them too); 0 when
    // nothing is left, and the buffer is then left as it was.
    std::size_t read_line(char* buffer, std::size_t limit);
    // Next byte, or -1 at the end.
    int read_byte();

private:
    std::FILE* file_ = nullptr;
    int pending_ = -1;
    bool ctrl_z_ends_ = false;
};

// The number at the start of a line of the drop file or Brakmor.Cfg: blanks
// and tabs skipped, an optional sign, digits up to the first non-digit; 0
// when there are none. A number past the signed 32-bit range is held at its
// end, however many digits it has: it never wraps.
std::int32_t leading_number(std::string_view text);
// The same number held to the signed 16-bit range: a larger one gives 32767,
// a smaller one -32768.
std::int16_t leading_number_16(std::string_view text);
// A sum held to the signed 16-bit or 32-bit range instead of wrapping.
std::int16_t saturated_16(std::int64_t value);
std::int32_t saturated_32(std::int64_t value);

// Appends text (its LFs written as CR LF) whole or not at all, under a lock
// that nodes appending at once take in turn; false when nothing was added.
bool append_text(const std::string& path, std::string_view text);
// Replaces the file with text (LF as CR LF): written beside it and renamed
// into place, so it is never seen half-written; false when it cannot be.
bool replace_text(const std::string& path, std::string_view text);
// Replaces an existing file with bytes as they are, the same way: the file
// beside it is readable by its owner alone until it is whole, then takes the
// original's permissions and is renamed into place.
bool replace_bytes_keeping_mode(const std::string& path, std::string_view bytes);
// Writes bytes to a file of ours and closes it; false when a write or the
// close failed (a full disk, the file size limit), and the file is then not whole.
bool write_whole(std::FILE* file, std::string_view bytes);
// The whole file as bytes, or false when it cannot be read.
bool read_bytes(const std::string& path, std::string& bytes);

}  // namespace dos
