#pragma once
// A layer between the caller's bytes and the descriptor (telnet, UTF-8).
// Filters stack: the lowest sits on the wire, the highest next to the door.

#include <string>
#include <string_view>

namespace line {

class LineFilter {
public:
    virtual ~LineFilter() = default;
    // The door's bytes, as they go one layer down.
    virtual void encode(std::string_view bytes, std::string& below) = 0;
    // Bytes from below, as the door sees them; what the protocol answers the
    // peer by itself goes to `answer`, one layer down.
    virtual void decode(std::string_view bytes, std::string& above, std::string& answer) = 0;
    // What the layer says first when the line opens.
    virtual void greet(std::string&) {}
};

}  // namespace line
