#pragma once
// The capabilities a frame renderer needs, read from the terminfo entry of
// the terminal set up with setupterm, its glyphs in the locale's encoding.

#include "screen/frame_render.hpp"

namespace screen {

TerminalCaps terminfo_caps();

}  // namespace screen
