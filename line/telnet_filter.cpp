#include <stddef.h>

#include <libtelnet.h>  // after stddef.h: it uses size_t without it

#include <string_view>

#include "line/line_openers.hpp"

namespace line {
namespace {

// What this side does (us) and lets the caller's client do (him); every
// other option is refused.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

constexpr std::string_view kSubnegotiationOverflow = "subnegotiation buffer size limit reached";

// The telnet protocol on the line: commands and subnegotiations never reach
// the door, 0xFF is doubled on the way out, and a client's CR LF or CR NUL
// arrives as the one CR of the Enter key. A filter that does not speak
// telnet only listens: it offers and answers nothing and sends the door's
// bytes as they are, for a socket whose far end may be a board's relay that
// speaks telnet to the caller itself.
class TelnetFilter final : public LineFilter {
public:
    explicit TelnetFilter(bool speaks)
        : speaks_(speaks), telnet_(telnet_init(kOptions, &TelnetFilter::on_event, 0, this)) {}
    ~TelnetFilter() override {
        if (telnet_)
            telnet_free(telnet_);
    }
    TelnetFilter(const TelnetFilter&) = delete;
    TelnetFilter& operator=(const TelnetFilter&) = delete;

    bool ready() const { return telnet_ != nullptr; }

    void encode(std::string_view bytes, std::string& below) override {
        if (!speaks_) {
            below.append(bytes);
            return;
        }
        to_peer_ = &below;
        if (telnet_)
            telnet_send(telnet_, bytes.data(), bytes.size());
    }

    void decode(std::string_view bytes, std::string& above, std::string& answer) override {
        std::string unsaid;
        to_door_ = &above;
        to_peer_ = speaks_ ? &answer : &unsaid;
        if (telnet_)
            telnet_recv(telnet_, bytes.data(), bytes.size());
        if (compressing_)
            compression_refuse();
    }

    // Echo by the door and character at a time (the client's character
    // mode), eight bits both ways.
    void greet(std::string& below) override {
        if (!speaks_)
            return;
        to_peer_ = &below;
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
        telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    }

private:
    static void on_event(telnet_t*, telnet_event_t* event, void* self) {
        auto& filter = *static_cast<TelnetFilter*>(self);
        if (event->type == TELNET_EV_SEND)
            filter.to_peer_->append(event->data.buffer, event->data.size);
        else if (event->type == TELNET_EV_DATA)
            filter.take_data(event->data.buffer, event->data.size);
        else if (event->type == TELNET_EV_COMPRESS)
            filter.compressing_ = true;
        else
            filter.watch_overlong_subnegotiation(*event);
    }

    // libtelnet gives up on a subnegotiation longer than its buffer and
    // reads the rest as data; that rest is still the command, so it is
    // dropped up to its IAC SE and never becomes the caller's keys. The
    // warning is known by its text: libtelnet 0.21 leaves its code unset.
    void watch_overlong_subnegotiation(const telnet_event_t& event) {
        if (event.type == TELNET_EV_WARNING && std::string_view(event.error.msg) == kSubnegotiationOverflow)
            in_overlong_subnegotiation_ = true;
        else if (event.type == TELNET_EV_IAC && event.iac.cmd == TELNET_SE)
            in_overlong_subnegotiation_ = false;
    }

    // libtelnet starts inflating everything after IAC SB COMPRESS2 IAC SE,
    // unasked: a few bytes from a client would then become megabytes of
    // keys. What follows the request in its read is dropped, and the telnet
    // state is begun afresh, uncompressed, for the next read.
    void compression_refuse() {
        telnet_free(telnet_);
        telnet_ = telnet_init(kOptions, &TelnetFilter::on_event, 0, this);
        compressing_ = false;
        in_overlong_subnegotiation_ = false;
    }

    void take_data(const char* bytes, std::size_t size) {
        if (in_overlong_subnegotiation_ || compressing_)
            return;
        for (std::size_t i = 0; i < size; ++i) {
            const char c = bytes[i];
            const bool ends_enter = after_cr_ && (c == '\n' || c == '\0');
            after_cr_ = c == '\r';
            if (!ends_enter)
                to_door_->push_back(c);
        }
    }

    bool speaks_;
    telnet_t* telnet_;
    std::string* to_peer_ = nullptr;
    std::string* to_door_ = nullptr;
    bool after_cr_ = false;
    bool in_overlong_subnegotiation_ = false;
    bool compressing_ = false;
};

}  // namespace

std::unique_ptr<LineFilter> make_telnet_filter(bool speaks) {
    auto filter = std::make_unique<TelnetFilter>(speaks);
    if (!filter->ready())
        return nullptr;
    return filter;
}

}  // namespace line
