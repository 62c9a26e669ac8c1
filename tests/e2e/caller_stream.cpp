/*
 * Carries bytes between the door's line and the caller's screen through two independent classes.
 * TelnetPeer gives received bytes to libtelnet, whose events return through on_event: data goes to
 * to_screen_, and negotiation replies and sent data go to to_line_. CallerDecoder is a three-state
 * machine fed one byte at a time; state_ and params_ outlive a decode call, so an escape sequence
 * may be split across reads.
 */
#include "tests/e2e/caller_stream.hpp"

#include <libtelnet.h>

#include "common/cp437.hpp"

namespace e2e {
namespace {

constexpr unsigned char kEscape = 0x1B;

bool is_final_byte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

// The options a caller's telnet client takes from the door.
const telnet_telopt_t kTelopts[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

std::string CallerDecoder::decode(std::string_view bytes) {
    std::string out;
    for (unsigned char byte : bytes)
        take(byte, out);
    return out;
}

void CallerDecoder::take(unsigned char byte, std::string& out) {
    switch (state_) {
    case State::text:
        if (byte == kEscape)
            state_ = State::escape;
        else if (byte < 0x80 || utf8_terminal_)
            out += static_cast<char>(byte);
        else
            utf8_append(out, cp437_to_unicode(byte));
        return;
    case State::escape:
        state_ = byte == '[' ? State::csi : State::text;
        params_.clear();
        // An ESC not followed by '[' was held back until now, so it is written first. The byte
        // then goes through take again as text, which lets ESC ESC [ still open a sequence.
        if (state_ == State::text) {
            out += static_cast<char>(kEscape);
            take(byte, out);
        }
        return;
    case State::csi:
        if (is_final_byte(byte))
            end_sequence(byte, out);
        else
            params_ += static_cast<char>(byte);
        return;
    }
}

void CallerDecoder::end_sequence(unsigned char final_byte, std::string& out) {
    out += "\x1b[" + params_ + static_cast<char>(final_byte);
    // Only the exact parameter "2" counts: ESC[2J gains ESC[H behind it, while ESC[J and ESC[0J
    // pass unchanged.
    if (homes_on_clear_ && final_byte == 'J' && params_ == "2")
        out += "\x1b[H";
    state_ = State::text;
}

TelnetPeer::TelnetPeer(Sink to_line, Sink to_screen)
    : to_line_(std::move(to_line)),
      to_screen_(std::move(to_screen)),
      telnet_(telnet_init(kTelopts, on_event, 0, this)) {}

TelnetPeer::~TelnetPeer() {
    telnet_free(telnet_);
}

void TelnetPeer::receive(std::string_view bytes) {
    telnet_recv(telnet_, bytes.data(), bytes.size());
}

void TelnetPeer::send(std::string_view data) {
    telnet_send(telnet_, data.data(), data.size());
}

void TelnetPeer::on_event(telnet_t*, telnet_event_t* event, void* user) {
    auto* peer = static_cast<TelnetPeer*>(user);
    switch (event->type) {
    case TELNET_EV_DATA:
        peer->to_screen_(std::string_view(event->data.buffer, event->data.size));
        break;
    case TELNET_EV_SEND:
        peer->to_line_(std::string_view(event->data.buffer, event->data.size));
        break;
    case TELNET_EV_WILL:
        peer->door_options_.push_back(event->neg.telopt);
        break;
    default:
        break;
    }
}

}  // namespace e2e
