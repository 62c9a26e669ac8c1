#include "door/files/drop_text.hpp"

namespace {

constexpr unsigned char kUtf8C1Lead = 0xC2;

bool is_c0_or_delete(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

bool is_c1_after_lead(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F;
}

}  // namespace

std::size_t drop_text_clean(char* text, std::size_t length) {
    const bool keeps_line_end = length > 0 && text[length - 1] == '\n';
    const std::size_t body = keeps_line_end ? length - 1 : length;
    std::size_t out = 0;
    for (std::size_t in = 0; in < body; ++in) {
        const auto byte = static_cast<unsigned char>(text[in]);
        if (byte == kUtf8C1Lead && in + 1 < body && is_c1_after_lead(static_cast<unsigned char>(text[in + 1]))) {
            text[out++] = '?';
            ++in;
        } else {
            text[out++] = is_c0_or_delete(byte) ? '?' : text[in];
        }
    }
    if (keeps_line_end)
        text[out++] = '\n';
    text[out] = '\0';
    return out;
}

void drop_text_clean(std::string& text) {
    text.resize(drop_text_clean(text.data(), text.size()));
}
