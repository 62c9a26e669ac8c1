/*
 * Feeds byte strings to the two decoding functions and compares the result, the key code and the
 * number of bytes consumed. One table of keys serves twice, for whole sequences and for each
 * proper prefix of the longer ones, while smaller tables cover unknown input and what a timeout
 * makes of unfinished input. The last test goes a level higher: it installs a scripted terminal
 * and checks how key_ready and key_wait share one pending key. That state is global, so the test
 * resets the screen before and after.
 */
#include "screen/key_decoder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screen/screen_model.hpp"

namespace {

using screen::DecodeResult;
using namespace std::string_view_literals;

struct KeyCase {
    // A view rather than a C string, because the "\0"sv row is a key of one byte that a conversion
    // from a plain literal would see as empty.
    std::string_view bytes;
    // The low byte is the character and the high byte the key's scan code: "a" is 0x1E61 and "A"
    // 0x1E41, the same key. Keys without a character, such as the arrows, have a low byte of 0. A
    // whole value of 0 marks a row that must ask for more bytes.
    KeyCode key;
};

// Whole keys as terminals send them, one key each.
constexpr KeyCase kKeys[] = {
    {"a", 0x1E61},          {"A", 0x1E41},        {"1", 0x0231},         {"!", 0x0221},
    {" ", 0x3920},          {"s", 0x1F73},        {"S", 0x1F53},         {"p", 0x1970},
    {"P", 0x1950},          {"q", 0x1071},        {"Q", 0x1051},         {"z", 0x2C7A},
    {"0", 0x0B30},          {"9", 0x0A39},        {"-", 0x0C2D},         {"_", 0x0C5F},
    {"=", 0x0D3D},          {"+", 0x0D2B},        {"[", 0x1A5B},         {"}", 0x1B7D},
    {";", 0x273B},          {"\"", 0x2822},       {"`", 0x2960},         {"~", 0x297E},
    {"\\", 0x2B5C},         {"|", 0x2B7C},        {",", 0x332C},         {">", 0x343E},
    {"/", 0x352F},          {"?", 0x353F},        {"@", 0x0340},         {"^", 0x075E},
    {"\r", 0x1C0D},         {"\n", 0x1C0D},       {"\x08", 0x0E08},      {"\x7F", 0x0E08},
    {"\t", 0x0F09},         {"\x01", 0x1E01},     {"\x03", 0x2E03},      {"\x1A", 0x2C1A},
    {"\x13", 0x1F13},       {"\0"sv, 0x0300},
    {"\x1B[A", 0x4800},     {"\x1B[B", 0x5000},   {"\x1B[C", 0x4D00},    {"\x1B[D", 0x4B00},
    {"\x1BOA", 0x4800},     {"\x1BOD", 0x4B00},   {"\x1B[H", 0x4700},    {"\x1B[F", 0x4F00},
    {"\x1BOH", 0x4700},     {"\x1BOF", 0x4F00},   {"\x1B[1~", 0x4700},   {"\x1B[2~", 0x5200},
    {"\x1B[3~", 0x5300},    {"\x1B[4~", 0x4F00},  {"\x1B[5~", 0x4900},   {"\x1B[6~", 0x5100},
    {"\x1BOP", 0x3B00},     {"\x1BOS", 0x3E00},   {"\x1B[15~", 0x3F00},  {"\x1B[21~", 0x4400},
    {"\x1B[[A", 0x3B00},    {"\x1B[[E", 0x3F00},  {"\x1B[17~", 0x4000},
    {"\x1B[1;5A", 0x4800},  {"\x1B[1;2D", 0x4B00}, {"\x1B[3;5~", 0x5300}, {"\x1B[1;2P", 0x3B00},
    {"\x1BO5Q", 0x3C00},    {"\x1B[15;3~", 0x3F00},
    {"\x1B" "c", 0x2E00},   {"\x1B" "C", 0x2E00}, {"\xE3", 0x2E00},      {"\xC3", 0x2E00},
    {"\x1Bx", 0x2D00},      {"\xE8", 0x2300},     {"\x1B" "O", 0},  // ESC O waits for more
};

TEST(KeyDecoder, WholeSequencesGiveTheirPcKeyCodes) {
    for (const KeyCase& c : kKeys) {
        const screen::Decoded d = screen::decode_key(c.bytes);
        if (c.key == 0) {
            EXPECT_EQ(d.result, DecodeResult::need_more);
            continue;
        }
        EXPECT_EQ(d.result, DecodeResult::complete) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(d.key, c.key) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(d.consumed, c.bytes.size()) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(KeyDecoder, EveryPrefixOfAnEscapeSequenceNeedsMore) {
    for (const KeyCase& c : kKeys) {
        // One-byte rows have no proper prefix, and that of the two-byte rows, a lone ESC, is tried
        // with the longer rows anyway. "\x1B[15~" is tried as ESC, ESC [, ESC [1 and ESC [15.
        if (c.bytes.size() < 3)
            continue;
        for (std::size_t n = 1; n < c.bytes.size(); ++n)
            EXPECT_EQ(screen::decode_key(c.bytes.substr(0, n)).result, DecodeResult::need_more)
                << testing::PrintToString(std::string(c.bytes.substr(0, n)));
    }
}

TEST(KeyDecoder, OnlyTheFirstKeyIsTaken) {
    const screen::Decoded d = screen::decode_key("\x1B[Ab");
    EXPECT_EQ(d.key, 0x4800);
    EXPECT_EQ(d.consumed, 3u);
    // A second ESC settles the first as a key of its own without a timeout; the three bytes left
    // still form an arrow key.
    const screen::Decoded esc = screen::decode_key("\x1B\x1B[A");
    EXPECT_EQ(esc.key, 0x011B);
    EXPECT_EQ(esc.consumed, 1u);
}

TEST(KeyDecoder, UnknownBytesAndSequencesAreDropped) {
    struct Drop {
        std::string_view bytes;
        // Even a failed match must consume something, or a reader would meet the same bytes
        // forever. An unknown but finished sequence goes as a whole, while a control byte inside
        // one costs just the ESC.
        std::size_t consumed;
    };
    constexpr Drop drops[] = {
        {"\x80", 1}, {"\xA9", 1}, {"\x1B[99~", 5}, {"\x1B[?1;2c", 7}, {"\x1B[[Z", 4}, {"\x1B[\x01", 1},
    };
    for (const Drop& c : drops) {
        const screen::Decoded d = screen::decode_key(c.bytes);
        EXPECT_EQ(d.result, DecodeResult::no_match) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(d.consumed, c.consumed) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(KeyDecoder, TimeoutGivesALoneEscOrTheLongestMatch) {
    struct Timed {
        std::string_view bytes;
        KeyCode key;
        std::size_t consumed;
    };
    // Once time is up, ESC [ 1 ; gives the Esc key and consumes one byte, leaving the rest as
    // input, whereas ESC O is taken whole as Alt-O. Input that was already complete decodes as it
    // would without the timeout.
    constexpr Timed cases[] = {
        {"\x1B", 0x011B, 1}, {"\x1B[", 0x011B, 1}, {"\x1B[1;", 0x011B, 1},
        {"\x1BO", 0x1800, 2}, {"\x1B[A", 0x4800, 3}, {"q", 0x1071, 1},
    };
    for (const Timed& c : cases) {
        const screen::Decoded d = screen::decode_key_timed_out(c.bytes);
        EXPECT_EQ(d.result, DecodeResult::complete) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(d.key, c.key) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(d.consumed, c.consumed) << testing::PrintToString(std::string(c.bytes));
    }
}

// A terminal that hands out a scripted list of keys.
class ScriptedTerminal final : public screen::LocalTerminal {
public:
    explicit ScriptedTerminal(std::vector<KeyCode> keys) : keys_(std::move(keys)) {}
    void draw(const screen::Cell (&)[screen::kRows][screen::kCols], screen::Cursor) override {}
    bool poll_key(KeyCode& key) override {
        // With the script used up, key is left untouched and the call reports nothing waiting.
        if (next_ == keys_.size())
            return false;
        key = keys_[next_++];
        return true;
    }
    // A value that is in no script, so a test can tell a blocking read from a key that came
    // through poll_key.
    KeyCode wait_key() override { return 0xFFFF; }
    int input_fd() const override { return -1; }
    void restore() override {}

private:
    std::vector<KeyCode> keys_;
    std::size_t next_ = 0;
};

TEST(Keys, ReadyKeepsTheKeyForWaitAndHeadlessNeverBlocks) {
    screen::screen_reset();
    EXPECT_EQ(key_ready(), 0);
    EXPECT_EQ(key_wait(), 0);
    screen::terminal_install(std::make_unique<ScriptedTerminal>(std::vector<KeyCode>{0x1E61, 0x2E00}));
    EXPECT_EQ(key_ready(), 1);
    // Asking twice must not take a second key: had this call replaced the pending 0x1E61 with
    // 0x2E00, the first key_wait below would return the wrong one.
    EXPECT_EQ(key_ready(), 1);
    EXPECT_EQ(key_wait(), 0x1E61);
    EXPECT_EQ(key_wait(), 0x2E00);
    EXPECT_EQ(key_ready(), 0);
    // Nothing is pending and the script is empty, so key_wait has to fall through to the
    // terminal's own wait_key.
    EXPECT_EQ(key_wait(), 0xFFFF);
    screen::screen_reset();
    EXPECT_EQ(screen::terminal(), nullptr);
}

}  // namespace
