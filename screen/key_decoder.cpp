#include "screen/key_decoder.hpp"

#include <array>
#include <string>

#include "screen/key_codes.hpp"

namespace screen {
namespace {

using namespace std::string_view_literals;

constexpr char kEsc = 0x1B;

// The US keyboard: each key with the characters it types plain, shifted and
// with Ctrl, and its scan code. Enter, Backspace, Tab and Esc come first, so
// that the Ctrl-letters that share their bytes (Ctrl-M, Ctrl-H...) stay theirs.
struct KeyCap {
    std::string_view chars;
    std::uint8_t scan;
};
constexpr KeyCap kKeyCaps[] = {
    {"\r", 0x1C},   {"\x08", 0x0E},     {"\t", 0x0F}, {"\x1B", 0x01},
    {"1!", 0x02},   {"2@\0"sv, 0x03},   {"3#", 0x04}, {"4$", 0x05}, {"5%", 0x06},
    {"6^\x1E", 0x07}, {"7&", 0x08}, {"8*", 0x09}, {"9(", 0x0A}, {"0)", 0x0B},
    {"-_\x1F", 0x0C}, {"=+", 0x0D},
    {"qQ", 0x10}, {"wW", 0x11}, {"eE", 0x12}, {"rR", 0x13}, {"tT", 0x14}, {"yY", 0x15},
    {"uU", 0x16}, {"iI", 0x17}, {"oO", 0x18}, {"pP", 0x19}, {"[{", 0x1A}, {"]}\x1D", 0x1B},
    {"aA", 0x1E}, {"sS", 0x1F}, {"dD", 0x20}, {"fF", 0x21}, {"gG", 0x22}, {"hH", 0x23},
    {"jJ", 0x24}, {"kK", 0x25}, {"lL", 0x26}, {";:", 0x27}, {"'\"", 0x28}, {"`~", 0x29},
    {"\\|\x1C", 0x2B}, {"zZ", 0x2C}, {"xX", 0x2D}, {"cC", 0x2E}, {"vV", 0x2F}, {"bB", 0x30},
    {"nN", 0x31}, {"mM", 0x32}, {",<", 0x33}, {".>", 0x34}, {"/?", 0x35}, {" ", 0x39},
};

// Bytes that terminals send for Enter and Backspace besides the PC's own.
struct Alias {
    char byte;
    KeyCode key;
};
constexpr Alias kAliases[] = {{'\n', pc_key::enter}, {'\x7F', pc_key::backspace}};

// Key code of each 7-bit character; Ctrl-letters take their letter's scan code.
constexpr auto kCodeOfChar = [] {
    std::array<KeyCode, 128> code{};
    for (const KeyCap& key : kKeyCaps)
        for (char c : key.chars)
            code[static_cast<std::uint8_t>(c)] =
                static_cast<KeyCode>(key.scan << 8 | static_cast<std::uint8_t>(c));
    for (const Alias& alias : kAliases)
        code[static_cast<std::uint8_t>(alias.byte)] = alias.key;
    for (int letter = 'a'; letter <= 'z'; ++letter)
        if (code[letter & 0x1F] == 0)
            code[letter & 0x1F] = static_cast<KeyCode>((code[letter] & 0xFF00) | (letter & 0x1F));
    return code;
}();

// Escape sequences of xterm (CSI and SS3 forms) and the linux console, with
// any modifier parameter already taken out.
struct Sequence {
    std::string_view bytes;
    KeyCode key;
};
constexpr Sequence kSequences[] = {
    {"\x1B[A", pc_key::up},     {"\x1B[B", pc_key::down},   {"\x1B[C", pc_key::right},  {"\x1B[D", pc_key::left},
    {"\x1B[H", pc_key::home},   {"\x1B[F", pc_key::end},    {"\x1B[Z", pc_key::shift_tab}, {"\x1BOA", pc_key::up},
    {"\x1BOB", pc_key::down},   {"\x1BOC", pc_key::right},  {"\x1BOD", pc_key::left},   {"\x1BOH", pc_key::home},
    {"\x1BOF", pc_key::end},    {"\x1BOM", pc_key::enter},  {"\x1BOP", pc_key::f1},     {"\x1BOQ", pc_key::f2},
    {"\x1BOR", pc_key::f3},     {"\x1BOS", pc_key::f4},     {"\x1B[P", pc_key::f1},     {"\x1B[Q", pc_key::f2},
    {"\x1B[R", pc_key::f3},     {"\x1B[S", pc_key::f4},     {"\x1B[1~", pc_key::home},  {"\x1B[2~", pc_key::insert},
    {"\x1B[3~", pc_key::del},   {"\x1B[4~", pc_key::end},   {"\x1B[5~", pc_key::page_up}, {"\x1B[6~", pc_key::page_down},
    {"\x1B[7~", pc_key::home},  {"\x1B[8~", pc_key::end},   {"\x1B[11~", pc_key::f1},   {"\x1B[12~", pc_key::f2},
    {"\x1B[13~", pc_key::f3},   {"\x1B[14~", pc_key::f4},   {"\x1B[15~", pc_key::f5},   {"\x1B[17~", pc_key::f6},
    {"\x1B[18~", pc_key::f7},   {"\x1B[19~", pc_key::f8},   {"\x1B[20~", pc_key::f9},   {"\x1B[21~", pc_key::f10},
    {"\x1B[[A", pc_key::f1},    {"\x1B[[B", pc_key::f2},    {"\x1B[[C", pc_key::f3},    {"\x1B[[D", pc_key::f4},
    {"\x1B[[E", pc_key::f5},
};

constexpr std::size_t kLongestSequence = 16;

bool is_letter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Alt with a letter gives the letter's scan code and no character.
KeyCode alt_letter(unsigned char c) {
    return kCodeOfChar[c | 0x20] & 0xFF00;
}

Decoded lookup(std::string_view normalised, std::size_t length) {
    for (const Sequence& s : kSequences)
        if (s.bytes == normalised)
            return {DecodeResult::complete, s.key, length};
    return {DecodeResult::no_match, 0, length};
}

// ESC [ parameters final, or ESC O digits final. A modifier (";5" in
// ESC [1;5A, "5" in ESC O5P) is dropped, and so is a lone first parameter 1
// before a letter, so that every form of a key looks the same.
Decoded decode_parameterised(std::string_view bytes) {
    std::size_t end = 2;
    while (end < bytes.size() && end < kLongestSequence && bytes[end] >= 0x20 && bytes[end] < 0x40)
        ++end;
    if (end == bytes.size())
        return {DecodeResult::need_more};
    if (bytes[end] < 0x40 || bytes[end] > 0x7E)
        return {DecodeResult::no_match, 0, 1};
    const std::string_view params = bytes.substr(2, end - 2);
    std::string_view first = params.substr(0, params.find(';'));
    if (bytes[1] == 'O' || (first == "1" && bytes[end] != '~'))
        first = {};
    std::string normalised{bytes.substr(0, 2)};
    normalised.append(first).push_back(bytes[end]);
    return lookup(normalised, end + 1);
}

Decoded decode_escape(std::string_view bytes) {
    if (bytes.size() < 2)
        return {DecodeResult::need_more};
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second == '[' && bytes.size() >= 3 && bytes[2] == '[') {
        if (bytes.size() < 4)
            return {DecodeResult::need_more};
        return lookup(bytes.substr(0, 4), 4);
    }
    if (second == '[' || second == 'O')
        return decode_parameterised(bytes);
    if (is_letter(second))
        return {DecodeResult::complete, alt_letter(second), 2};
    return {DecodeResult::complete, key_code_for_char(kEsc), 1};
}

}  // namespace

KeyCode key_code_for_char(unsigned char c) {
    if (c >= 0x80)
        return c;
    return kCodeOfChar[c];
}

Decoded decode_key(std::string_view bytes) {
    if (bytes.empty())
        return {DecodeResult::need_more};
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == kEsc)
        return decode_escape(bytes);
    if (first < 0x80)
        return {DecodeResult::complete, key_code_for_char(first), 1};
    if (is_letter(first & 0x7F))
        return {DecodeResult::complete, alt_letter(first & 0x7F), 1};
    return {DecodeResult::no_match, 0, 1};
}

// The escape timeout passed: what is there is all there is. ESC and a letter
// is that letter with Alt (ESC O alone is Alt-O); otherwise the ESC stands
// alone and the bytes after it are keys of their own.
Decoded decode_key_timed_out(std::string_view bytes) {
    const Decoded decoded = decode_key(bytes);
    if (decoded.result != DecodeResult::need_more || bytes.empty())
        return decoded;
    if (bytes.size() >= 2 && is_letter(static_cast<unsigned char>(bytes[1])))
        return {DecodeResult::complete, alt_letter(static_cast<unsigned char>(bytes[1])), 2};
    return {DecodeResult::complete, key_code_for_char(kEsc), 1};
}

}  // namespace screen
