#pragma once
// A short-lived file of the door's own in the current directory. Each one is
// created exclusively under a fresh name, so that nodes sharing a directory
// never meet and nothing planted under the name is followed or overwritten,
// and it is removed when the object goes out of scope, on every way out.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// "Brakmor-" + eight random hex digits + ".Tmp".
std::string temp_name_random();

class TempFile {
public:
    using NameSource = std::function<std::string()>;

    // Creates a fresh file under the first free name next_name gives.
    explicit TempFile(const NameSource& next_name = temp_name_random);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // True when a file was created; false when every name tried was taken.
    bool created() const { return created_; }
    // The name the file was created under, or the last one tried.
    const std::string& path() const { return path_; }
    // Writes the bytes and closes the file; false when a write or the close
    // failed (a full disk, the file size limit), and the file is then not whole.
    bool write_and_close(std::string_view bytes);
    // Why the file could not be created or written, as the system words it;
    // "" while nothing has failed.
    const std::string& failure() const { return failure_; }

private:
    std::string path_;
    std::string failure_;
    std::FILE* file_ = nullptr;
    bool created_ = false;
};
