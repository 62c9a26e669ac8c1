/*
 * Puts each fuzz input on disk as a real file, in a directory made on first use and shared by the
 * whole process. A normal exit removes it; fail ends in abort, which runs no exit handlers, so the
 * directory and the failing input stay behind.
 */
#include "fuzz/fuzz_files.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace fuzz {
namespace {

// remove_dir reads this copy because the static in private_dir is destroyed before that handler
// runs.
std::string made_dir;

void remove_dir() {
    std::error_code error;
    std::filesystem::remove_all(made_dir, error);
}

std::string make_dir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp then replaces the six X's in place.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/brakmor-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        fail("cannot create the private directory");
    // Whole, so that it still holds after a target changes directory.
    made_dir = std::filesystem::absolute(pattern).string();
    std::atexit(remove_dir);
    return made_dir;
}

}  // namespace

const std::string& private_dir() {
    static const std::string dir = make_dir();
    return dir;
}

std::string write_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::string path = private_dir() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        fail("cannot create the input file");
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        fail("cannot write the input file");
    std::fclose(file);
    return path;
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz
