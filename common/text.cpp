/*
 * Edits C strings in place. The proper-case pass looks at a predecessor it has already converted,
 * which works because case conversion leaves the separators unchanged.
 */
#include "common/text.hpp"

#include <cstring>

namespace {

bool starts_word(char before) {
    return std::strchr(" ,-./_", before) != nullptr;
}

// ASCII only, whatever the C locale says about bytes above 0x7F.
char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

void text_trim_left(char* text) {
    std::size_t spaces = std::strspn(text, " ");
    // Source and destination overlap, hence memmove; the extra byte carries the terminating zero.
    std::memmove(text, text + spaces, std::strlen(text + spaces) + 1);
}

void text_proper_case(char* text) {
    for (char* p = text; *p; ++p)
        *p = (p == text || starts_word(p[-1])) ? ascii_upper(*p) : ascii_lower(*p);
}
