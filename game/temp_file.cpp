#include "game/temp_file.hpp"

#include <random>

namespace {

// Fresh names to try before giving up: a name taken by another node or by
// something planted is simply passed over.
constexpr int kNameAttempts = 16;

}  // namespace

std::string temp_name_random() {
    static std::random_device source;
    char name[32];
    std::snprintf(name, sizeof name, "Brakmor-%08X.Tmp", static_cast<unsigned>(source()));
    return name;
}

// "x" creates the file or fails when the name exists in any form, a link
// included, so the file we write is always one we made.
TempFile::TempFile(const NameSource& next_name) {
    for (int attempt = 0; attempt < kNameAttempts && !file_; ++attempt) {
        path_ = next_name();
        file_ = std::fopen(path_.c_str(), "wbx");
    }
    created_ = file_ != nullptr;
}

TempFile::~TempFile() {
    if (file_)
        std::fclose(file_);
    if (created_)
        std::remove(path_.c_str());
}

bool TempFile::write_and_close(std::string_view bytes) {
    if (!file_)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
    written = std::fflush(file_) == 0 && written;
    written = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    return written;
}
