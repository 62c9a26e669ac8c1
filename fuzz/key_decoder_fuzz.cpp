// The sysop's key decoder on any bytes a terminal might send, used as the
// backend uses it. Every decode stays within the bytes it was given and makes
// progress, and the keys do not depend on how the bytes were split up by the
// reads, as long as no escape timeout passed in between.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_files.hpp"
#include "screen/key_decoder.hpp"

namespace {

using screen::DecodeResult;
using screen::Decoded;

void check(const Decoded& decoded, std::string_view bytes) {
    if (decoded.result == DecodeResult::need_more) {
        FUZZ_CHECK(decoded.consumed == 0);
        return;
    }
    FUZZ_CHECK(decoded.consumed >= 1 && decoded.consumed <= bytes.size());
    if (decoded.result == DecodeResult::complete)
        FUZZ_CHECK(decoded.key != 0);
}

// Takes what can be decoded now; with timed_out, also an unfinished sequence
// (the escape wait passed with nothing more), so that nothing is left.
void take_keys(std::string& pending, bool timed_out, std::vector<KeyCode>& keys) {
    while (!pending.empty()) {
        Decoded decoded = screen::decode_key(pending);
        check(decoded, pending);
        if (decoded.result == DecodeResult::need_more) {
            if (!timed_out)
                return;
            decoded = screen::decode_key_timed_out(pending);
            FUZZ_CHECK(decoded.result != DecodeResult::need_more);
            check(decoded, pending);
        }
        if (decoded.result == DecodeResult::complete)
            keys.push_back(decoded.key);
        pending.erase(0, decoded.consumed);
    }
}

std::vector<KeyCode> keys_read_at_once(std::string_view input) {
    std::string pending(input);
    std::vector<KeyCode> keys;
    take_keys(pending, true, keys);
    return keys;
}

std::vector<KeyCode> keys_read_byte_by_byte(std::string_view input) {
    std::string pending;
    std::vector<KeyCode> keys;
    for (char byte : input) {
        pending.push_back(byte);
        take_keys(pending, false, keys);
    }
    take_keys(pending, true, keys);
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(keys_read_at_once(input) == keys_read_byte_by_byte(input));
    return 0;
}
