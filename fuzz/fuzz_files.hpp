#pragma once
// Files for the fuzz targets, in one private directory made at the first
// call and removed when the run ends.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The directory: under $TMPDIR when it is set, else /tmp.
const std::string& private_dir();
// Writes bytes to name in the private directory, returns its path.
std::string write_file(const std::string& name, const std::uint8_t* data, std::size_t size);
// Stops the run with a message and a crash, so libFuzzer keeps the input.
[[noreturn]] void fail(const char* what);

}  // namespace fuzz

// A broken invariant of the code under test.
#define FUZZ_CHECK(condition) \
    do { if (!(condition)) ::fuzz::fail(#condition); } while (0)
