/*
 * Masks control bytes in place and measures where text can be cut, working on raw bytes so that
 * malformed UTF-8 is accepted too. Cleaning keeps or shortens the text, so it needs no second
 * buffer. A caller that also cuts cleans first, then measures the result.
 */
#include "door/files/drop_text.hpp"

namespace {

constexpr unsigned char kUtf8C1Lead = 0xC2;

bool is_c0_or_delete(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

bool is_c1_after_lead(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F;
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence its lead byte announces, 1 for any other byte.
std::size_t announced_length(unsigned char lead) {
    // 0xC0, 0xC1 and 0xF5 upward never occur in valid UTF-8, so they count as single bytes.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// The length of the character at text[at]: a whole UTF-8 sequence, else one byte.
std::size_t character_length(std::string_view text, std::size_t at) {
    const std::size_t length = announced_length(static_cast<unsigned char>(text[at]));
    if (at + length > text.size()) return 1;
    for (std::size_t next = at + 1; next < at + length; ++next) {
        if (!is_continuation(static_cast<unsigned char>(text[next]))) return 1;
    }
    return length;
}

}  // namespace

std::size_t drop_text_clean(char* text, std::size_t length) {
    const bool keeps_line_end = length > 0 && text[length - 1] == '\n';
    const std::size_t body = keeps_line_end ? length - 1 : length;
    std::size_t out = 0;
    for (std::size_t in = 0; in < body; ++in) {
        const auto byte = static_cast<unsigned char>(text[in]);
        // C2 85 becomes one '?', so out can fall behind in but never pass it and overwrite unread
        // bytes.
        if (byte == kUtf8C1Lead && in + 1 < body && is_c1_after_lead(static_cast<unsigned char>(text[in + 1]))) {
            text[out++] = '?';
            ++in;
        } else {
            text[out++] = is_c0_or_delete(byte) ? '?' : text[in];
        }
    }
    if (keeps_line_end)
        text[out++] = '\n';
    // With nothing shortened this lands on text[length], so the buffer must hold length + 1 bytes.
    text[out] = '\0';
    return out;
}

void drop_text_clean(std::string& text) {
    text.resize(drop_text_clean(text.data(), text.size()));
}

std::size_t drop_text_fit(std::string_view text, std::size_t limit) {
    std::size_t fits = 0;
    while (fits < text.size()) {
        const std::size_t next = fits + character_length(text, fits);
        // With limit 35, a two-byte character at 34 gives next 36, so 34 is returned.
        if (next > limit) break;
        fits = next;
    }
    return fits;
}
