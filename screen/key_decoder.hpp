#pragma once
// Turns the bytes a terminal sends for its keys into PC key codes, from one
// table of the US layout (xterm and linux console sequences).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/screen.hpp"

namespace screen {

enum class DecodeResult { complete, no_match, need_more };

struct Decoded {
    DecodeResult result;
    KeyCode key = 0;          // when complete
    // Bytes of the input that made the key; for no_match the bytes to drop:
    // one stray byte, or the whole of an escape sequence that is no key.
    std::size_t consumed = 0;
};

// Decode the first key at the start of bytes. A lone ESC needs more until the
// caller's escape timeout passes, after which decode_key_timed_out gives it.
Decoded decode_key(std::string_view bytes);
// Decode the first key when no more bytes will come: never need_more for
// bytes that are not empty.
Decoded decode_key_timed_out(std::string_view bytes);
// PC key code of a printable or control character typed as one byte.
KeyCode key_code_for_char(unsigned char c);

}  // namespace screen
