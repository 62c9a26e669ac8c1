#pragma once
// The PC's eight colours, numbered as its attribute bits number them, and
// the one table between that order and the ANSI order of SGR 30-37/40-47.

#include <cassert>
#include <cstdint>

#include "screen/screen.hpp"

enum class Colour : std::uint8_t { black, blue, green, cyan, red, magenta, brown, white };

// A background as attributes hold it: the colour number times 16.
enum class Background : std::uint8_t {
    black = 0x00, blue = 0x10, green = 0x20, cyan = 0x30,
    red = 0x40, magenta = 0x50, brown = 0x60, white = 0x70,
};

// The bright variant of a colour, and blinking text.
enum class Bold : bool { off, on };
enum class Blink : bool { off, on };

// The PC attribute of text in colour (bright when bold) on background. The
// parts are added as they stand, so numbers outside the eight pass through.
constexpr TextAttr text_attr(Colour colour, Background background, Bold bold,
                             Blink blink = Blink::off) {
    return static_cast<TextAttr>((static_cast<int>(colour) + (bold == Bold::on ? 8 : 0)) |
                                 static_cast<int>(background) | (blink == Blink::on ? 128 : 0));
}

namespace colour {

constexpr int kCount = 8;

// The ANSI index of each PC colour. The two orders differ by swapping the
// blue and red bits, so the same table also gives the PC colour of an
// ANSI index.
constexpr std::uint8_t kAnsiOrder[kCount] = {0, 4, 2, 6, 1, 5, 3, 7};

// True for the eight colours; other numbers pass through some calls unchanged.
constexpr bool is_known(Colour c) {
    return static_cast<int>(c) < kCount;
}

// Where PC colour c (one of the eight) stands in the ANSI order, 0 to 7.
constexpr int ansi_index(Colour c) {
    assert(is_known(c));
    return kAnsiOrder[static_cast<int>(c)];
}

// The PC colour at ANSI index (0 to 7).
constexpr Colour from_ansi_index(int index) {
    assert(index >= 0 && index < kCount);
    return static_cast<Colour>(kAnsiOrder[index]);
}

// The background that shows colour c behind the text.
constexpr Background behind(Colour c) {
    return static_cast<Background>(static_cast<int>(c) << 4);
}

}  // namespace colour
