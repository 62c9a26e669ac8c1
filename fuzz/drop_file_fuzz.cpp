// The drop file readers on any file a board might leave, the same bytes as
// each kind of drop file: they end the program only when the file cannot be
// opened, and every field stays within its width.

#include <cstring>

#include "door/files/caller_info.hpp"
#include "door/files/drop_file.hpp"
#include "common/program_end.hpp"
#include "fuzz/fuzz_files.hpp"

namespace {

bool ends_within(const char* field, std::size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
}

void check_fields() {
    FUZZ_CHECK(ends_within(caller_info.name, sizeof caller_info.name));
    FUZZ_CHECK(ends_within(caller_info.location, sizeof caller_info.location));
    FUZZ_CHECK(std::strlen(caller_info.name) <= 35);
    FUZZ_CHECK(std::strlen(caller_info.location) <= 78);
    // The fourth character of the port line is one digit or none.
    FUZZ_CHECK(caller_info.com_port >= 0 && caller_info.com_port <= 9);
    FUZZ_CHECK(caller_info.ansi_off == 0 || caller_info.ansi_off == 1);
    // Read as a 16-bit count, then widened.
    FUZZ_CHECK(caller_info.minutes_left >= -32768 && caller_info.minutes_left <= 32767);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* name : {"DORINFO1.DEF", "DOOR32.SYS", "DOOR.SYS"}) {
        const std::string path = fuzz::write_file(name, data, size);
        // Leftovers of the last input must not hide a field left unfilled.
        std::memset(&caller_info, 0x55, sizeof caller_info);
        try {
            drop_file_read(path.c_str());
        } catch (const ProgramEnd&) {
            fuzz::fail("a drop file that exists ended the program");
        }
        check_fields();
    }
    return 0;
}
