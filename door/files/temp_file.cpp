#include "door/files/temp_file.hpp"

#include <cerrno>
#include <cstring>
#include <random>

#include "common/file_ops.hpp"
#include "door/files/dos_file.hpp"

namespace {

// Fresh names to try before giving up: a name taken by another node or by
// something planted is simply passed over.
constexpr int kNameAttempts = 16;

}  // namespace

std::string temp_name_random() {
    char name[32];
    std::snprintf(name, sizeof name, "Brakmor-%08X.Tmp", static_cast<unsigned>(std::random_device{}()));
    return name;
}

// The exclusive create fails when the name exists in any form, a link
// included, so the file we write is always one we made.
TempFile::TempFile(const NameSource& next_name) {
    for (int attempt = 0; attempt < kNameAttempts && !file_; ++attempt) {
        path_ = next_name();
        file_ = file_ops::create_new(path_, false);
    }
    created_ = file_ != nullptr;
    if (!created_)
        failure_ = std::strerror(errno);
}

TempFile::~TempFile() {
    if (file_)
        std::fclose(file_);
    if (created_)
        file_ops::remove(path_);
}

bool TempFile::write_and_close(std::string_view bytes) {
    if (!file_)
        return false;
    std::FILE* const file = file_;
    file_ = nullptr;
    errno = 0;
    if (dos::write_whole(file, bytes))
        return true;
    failure_ = errno != 0 ? std::strerror(errno) : "the file was not written whole";
    return false;
}
