#pragma once
// The capabilities a frame renderer needs, read from the terminfo entry of
// the terminal set up with setupterm, its glyphs in the locale's encoding.

#include <optional>
#include <string>

#include "screen/frame_render.hpp"

namespace screen {

TerminalCaps terminfo_caps();
// The same for a terminal of another type, on another machine's terminal
// perhaps (an attached console): its glyphs in UTF-8 when utf8 is true, else
// in ASCII with '?' for what ASCII lacks. The terminal set up before is set
// up again afterwards; nullopt when terminfo has no such type.
std::optional<TerminalCaps> terminfo_caps_for(const std::string& term, bool utf8);

}  // namespace screen
