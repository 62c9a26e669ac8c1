#pragma once
// DOS text files on Linux: names found case-insensitively, CR LF or LF read,
// CR LF written. The one text-file layer of the door.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace dos {

// Whether a file name matches pattern regardless of case, as DOS compares
// names; a '?' in pattern stands for one letter or digit.
bool name_matches(std::string_view name, std::string_view pattern);

// The path of name in dir: the existing file whose name matches regardless
// of case, else dir/name in the spelling given. dir "" is the current one.
std::string find_path(std::string_view dir, std::string_view name);

// A text file read as DOS text mode reads it: CR LF arrives as LF.
class TextReader {
public:
    explicit TextReader(const std::string& path);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    bool is_open() const { return file_ != nullptr; }
    // fgets with a limit: up to limit - 1 characters, stopping after a line
    // feed; the buffer is left as it was when nothing is left (returns false).
    bool read_line(char* buffer, std::size_t limit);
    // Next byte, or -1 at the end. A Ctrl-Z ends the file when ctrl_z_ends.
    int read_byte(bool ctrl_z_ends = false);

private:
    std::FILE* file_ = nullptr;
    int pending_ = -1;
};

// The number at the start of a line of the drop file or Brakmor.Cfg: blanks
// and tabs skipped, an optional sign, digits up to the first non-digit; 0
// when there are none. Wraps as 32-bit arithmetic would, never overflows.
std::int32_t leading_number(std::string_view text);

// Appends text (its LFs written as CR LF) in one write, so that lines of
// several nodes appending at once never interleave.
bool append_text(const std::string& path, std::string_view text);
// Replaces the file with text (LF as CR LF): written beside it and renamed
// into place, so it is never seen half-written; false when it cannot be.
bool replace_text(const std::string& path, std::string_view text);
// Replaces an existing file with bytes as they are, the same way: the file
// beside it is readable by its owner alone until it is whole, then takes the
// original's permissions and is renamed into place.
bool replace_bytes_keeping_mode(const std::string& path, std::string_view bytes);
// The whole file as bytes, or false when it cannot be read.
bool read_bytes(const std::string& path, std::string& bytes);

}  // namespace dos
