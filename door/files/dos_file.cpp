#include "door/files/dos_file.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "common/file_ops.hpp"
#include "door/files/files_state.hpp"

namespace dos {
namespace {

constexpr int kNothing = -1;  // pending_: no byte looked ahead
constexpr int kEnded = -2;    // pending_: a Ctrl-Z ended the file
constexpr int kCtrlZ = 0x1A;

char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_letter_or_digit(char c) {
    c = lower_ascii(c);
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool char_matches(char c, char pattern) {
    return pattern == '?' ? is_letter_or_digit(c) : lower_ascii(c) == lower_ascii(pattern);
}

std::string join(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/') path += '/';
    return path += name;
}

// The entry of dir that matches name regardless of case: the exact spelling
// when present, else the first in sorted order, so the choice is stable.
std::string matching_entry(const std::vector<file_ops::DirectoryEntry>& entries, std::string_view name) {
    std::string best;
    for (const file_ops::DirectoryEntry& entry : entries) {
        if (entry.name == name) return entry.name;
        if (name_matches(entry.name, name) && (best.empty() || entry.name < best)) best = entry.name;
    }
    return best;
}

// The digits of the number at the start of text, after the blanks and tabs
// and the sign, which sets negative.
std::string_view digits_of(std::string_view text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return text.substr(i, end - i);
}

// Any value from here on is out of the 32-bit range on either side.
constexpr std::int64_t kBeyond32Bits = std::int64_t{INT32_MAX} + 2;

std::string with_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A name for the temporary file beside the target that no other process is
// likely to pick; it is still created exclusively, and retried when taken.
constexpr std::string_view kTemporaryMark = ".new-";

std::string temporary_name(const std::string& path, int attempt) {
    unsigned& seed = door_files_state.temp_name_seed;
    if (seed == 0)
        seed = std::random_device{}();
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return path + std::string(kTemporaryMark) + std::to_string(seed) + "-" + std::to_string(ticks) + "-" +
           std::to_string(door_files_state.temp_name_counter++) + "-" + std::to_string(attempt);
}

std::FILE* create_exclusive(const std::string& path, std::string& created, bool owner_only) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        created = temporary_name(path, attempt);
        if (std::FILE* file = file_ops::create_new(created, owner_only)) return file;
        if (!file_ops::exists(created)) break;  // not a clash: the directory refuses
    }
    return nullptr;
}

// The bytes in a file of their own beside path, on the disk before the
// rename and the rename on the disk after it, so that a crash leaves the old
// file or the new one whole. mode -1: the file keeps the mode it was made with.
bool replace_with(const std::string& path, std::string_view bytes, bool owner_only, int mode) {
    std::string temporary;
    std::FILE* file = create_exclusive(path, temporary, owner_only);
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool replaced = file_ops::sync_and_close(file) && written &&
                          (mode < 0 || file_ops::permissions_set(temporary, mode)) && file_ops::rename(temporary, path);
    if (!replaced) {
        file_ops::remove(temporary);
        return false;
    }
    file_ops::sync_directory(directory_of(path));
    return true;
}

}  // namespace

bool name_matches(std::string_view name, std::string_view pattern) {
    return name.size() == pattern.size() &&
           std::equal(name.begin(), name.end(), pattern.begin(), char_matches);
}

bool is_temporary_of(std::string_view name, std::string_view target) {
    const std::string prefix = std::string(target) + std::string(kTemporaryMark);
    return name.size() > prefix.size() && name_matches(name.substr(0, prefix.size()), prefix);
}

// The exact spelling, which the listing would choose too, costs one look
// instead of a listing: a log entry finds its file so at each hunt's end.
std::string find_path(std::string_view dir, std::string_view name) {
    std::string exact = join(dir, name);
    if (file_ops::exists(exact))
        return exact;
    return find_path_among(dir, file_ops::directory_entries(std::string(dir)), name);
}

std::string find_path_among(std::string_view dir, const std::vector<file_ops::DirectoryEntry>& entries,
                            std::string_view name) {
    std::string entry = matching_entry(entries, name);
    return join(dir, entry.empty() ? name : std::string_view(entry));
}

std::string_view name_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string directory_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string full_path(std::string_view path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path.empty() ? "." : path, error);
    if (error) return std::string(path);
    std::string text = full.lexically_normal().string();
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The digits are summed in 64 bits, held just past the 32-bit range, so
// however many there are the result is the number held to the range.
std::int32_t leading_number(std::string_view text) {
    bool negative = false;
    std::int64_t value = 0;
    for (char digit : digits_of(text, negative))
        value = std::min<std::int64_t>(value * 10 + (digit - '0'), kBeyond32Bits);
    value = negative ? -value : value;
    return saturated_32(value);
}

std::int16_t leading_number_16(std::string_view text) {
    return saturated_16(leading_number(text));
}

std::int16_t saturated_16(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

std::int32_t saturated_32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

TextReader::TextReader(const std::string& path, bool ctrl_z_ends)
    : file_(file_ops::open_for_reading(path)), ctrl_z_ends_(ctrl_z_ends) {}

TextReader::~TextReader() {
    if (file_) std::fclose(file_);
}

std::size_t TextReader::read_line(char* buffer, std::size_t limit) {
    if (limit == 0) return 0;
    std::size_t count = 0;
    while (count + 1 < limit) {
        int c = read_byte();
        if (c < 0) break;
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (count == 0 && limit > 1) return 0;
    buffer[count] = '\0';
    return count;
}

int TextReader::read_byte() {
    if (!file_ || pending_ == kEnded) return -1;
    int c = pending_ != kNothing ? pending_ : std::fgetc(file_);
    pending_ = kNothing;
    if (c == '\r') {
        int next = std::fgetc(file_);
        if (next == '\n') return '\n';
        pending_ = next == EOF ? kNothing : next;
    }
    if (c == kCtrlZ && ctrl_z_ends_) {
        pending_ = kEnded;
        return -1;
    }
    return c == EOF ? -1 : c;
}

bool write_whole(std::FILE* file, std::string_view bytes) {
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    return std::fclose(file) == 0 && written;
}

bool append_text(const std::string& path, std::string_view text) {
    return file_ops::append_whole(path, with_crlf(text));
}

bool replace_text(const std::string& path, std::string_view text) {
    return replace_with(path, with_crlf(text), false, -1);
}

bool replace_bytes_keeping_mode(const std::string& path, std::string_view bytes) {
    const int mode = file_ops::permissions(path);
    if (mode < 0) return false;
    // Private from its creation: the file may hold what only the owner of
    // the original should read.
    return replace_with(path, bytes, true, mode);
}

bool read_bytes(const std::string& path, std::string& bytes) {
    std::FILE* file = file_ops::open_for_reading(path);
    if (!file) return false;
    bytes.clear();
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
    const bool whole = !std::ferror(file);
    std::fclose(file);
    return whole;
}

}  // namespace dos
