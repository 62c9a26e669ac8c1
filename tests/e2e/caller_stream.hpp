#pragma once
// What happens to the door's bytes on the way to the caller's eyes: telnet
// commands are taken out (on a telnet line), code page 437 becomes Unicode
// (unless the caller's terminal is UTF-8), and an erase of the whole screen
// also homes the cursor, as the ANSI terminals of BBS callers do (an
// xterm-style terminal, like libvterm itself, leaves it where it was).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct telnet_t;
union telnet_event_t;

namespace e2e {

// Turns the line's bytes into UTF-8 for the terminal emulator.
class CallerDecoder {
public:
    explicit CallerDecoder(bool utf8_terminal, bool homes_on_clear = true)
        : utf8_terminal_(utf8_terminal), homes_on_clear_(homes_on_clear) {}
    std::string decode(std::string_view bytes);

private:
    void take(unsigned char byte, std::string& out);
    void end_sequence(unsigned char final_byte, std::string& out);

    enum class State { text, escape, csi };
    bool utf8_terminal_;
    bool homes_on_clear_;
    State state_ = State::text;
    std::string params_;
};

// The caller's end of a telnet connection: accepts the door's offers of echo,
// suppress-go-ahead and binary mode, refuses the rest, and doubles 0xFF.
class TelnetPeer {
public:
    using Sink = std::function<void(std::string_view)>;
    // to_line gets the bytes for the socket, to_screen the caller's data.
    TelnetPeer(Sink to_line, Sink to_screen);
    ~TelnetPeer();
    TelnetPeer(const TelnetPeer&) = delete;
    TelnetPeer& operator=(const TelnetPeer&) = delete;

    void receive(std::string_view bytes);
    void send(std::string_view data);
    // Options the door offered (WILL) and this side accepted, in order.
    const std::vector<int>& door_options() const { return door_options_; }

private:
    static void on_event(telnet_t* telnet, telnet_event_t* event, void* user);

    Sink to_line_;
    Sink to_screen_;
    telnet_t* telnet_;
    std::vector<int> door_options_;
};

}  // namespace e2e
