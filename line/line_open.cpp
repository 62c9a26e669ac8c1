#include <signal.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "line/line_driver.hpp"
#include "line/line_openers.hpp"
#include "line/line_state.hpp"
#include "line/system_console.hpp"

namespace line {
namespace {

constexpr std::string_view kTelnetLayer = "telnet+";
constexpr std::string_view kUtf8Layer = "utf8+";
constexpr int kHighestCom = 9;

struct LineSetting {
    bool telnet = false;
    bool utf8 = false;
    std::string base;
};

bool take_prefix(std::string_view& text, std::string_view prefix, bool& seen) {
    if (seen || !text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    seen = true;
    return true;
}

// The layers come first, in either order, each at most once.
LineSetting parse_setting(std::string_view text) {
    LineSetting setting;
    while (take_prefix(text, kTelnetLayer, setting.telnet) ||
           take_prefix(text, kUtf8Layer, setting.utf8)) {
    }
    setting.base = text;
    return setting;
}

std::unique_ptr<FdLine> open_base(const std::string& base) {
    if (base == "stdio")
        return open_stdio_line();
    if (base.starts_with("fd:"))
        return open_fd_line(base.substr(3));
    if (base.starts_with("tcp:"))
        return open_tcp_line(base.substr(4));
    if (base.empty())
        return nullptr;
    return open_device_line(base);
}

bool add_layer(FdLine& line, std::unique_ptr<LineFilter> filter) {
    if (!filter)
        return false;
    line.add_filter(std::move(filter));
    return true;
}

std::string variable_for(int index) {
    return "BRAKMOR_COM" + std::to_string(index + 1);
}

// The sysop's setting, else the port's serial device; "" (no line) when that
// device is the system's console, which a default never takes.
std::string setting_for(int index) {
    const std::string variable = variable_for(index);
    if (const char* value = std::getenv(variable.c_str()))
        return value;
    const std::string device = "/dev/ttyS" + std::to_string(index);
    if (!is_system_console(device))
        return device;
    line_state.open_advice = "Set " + variable + " to the caller's line (see brakmor(6)).\n";
    return {};
}

// The line a setting names, telnet beneath UTF-8.
std::unique_ptr<LineDriver> open_setting(const std::string& text) {
    ::signal(SIGPIPE, SIG_IGN);
    const LineSetting setting = parse_setting(text);
    auto line = open_base(setting.base);
    if (!line)
        return nullptr;
    if (setting.telnet && !add_layer(*line, make_telnet_filter()))
        return nullptr;
    if (setting.utf8 && !add_layer(*line, make_utf8_filter()))
        return nullptr;
    return line;
}

constexpr const char* kLineVariable = "BRAKMOR_LINE";

}  // namespace

bool line_setting_given(int index) {
    return std::getenv(variable_for(index).c_str()) != nullptr;
}

namespace {

HandedLineOpen handed_refusal(int comm_type, int handle, const char* wanted) {
    line_state.open_report = "DOOR32.SYS handle " + std::to_string(handle) + " (comm type " +
                             std::to_string(comm_type) + ") is no " + wanted;
    line_state.open_advice = "DOOR32.SYS hands over descriptor " + std::to_string(handle) + ", which is no " +
                             wanted + ".\n";
    return {nullptr, true};
}

}  // namespace

// A socket carries the caller's telnet (a board that hands over its own
// connection) or a relay's plain bytes (a board that speaks telnet to the
// caller itself): telnet is stripped, never sent. An open descriptor of the
// wrong kind is refused rather than played on until it fails.
HandedLineOpen line_open_handed(int comm_type, int handle) {
    line_state.open_advice.clear();
    line_state.open_report.clear();
    ::signal(SIGPIPE, SIG_IGN);
    const bool usable_type = comm_type == kCommTypeSerial || comm_type == kCommTypeSocket;
    if (!usable_type || !is_open_descriptor(handle))
        return {};
    if (comm_type == kCommTypeSerial) {
        if (!is_terminal(handle))
            return handed_refusal(comm_type, handle, "terminal or serial device");
        return {open_fd_line(std::to_string(handle)), false};
    }
    if (!is_connected_stream_socket(handle))
        return handed_refusal(comm_type, handle, "connected stream socket");
    auto line = open_fd_line(std::to_string(handle));
    if (!line || !add_layer(*line, make_telnet_filter(false)))
        return {};
    return {std::move(line), false};
}

// COM (index + 1) as BRAKMOR_COM<n> names it.
std::unique_ptr<LineDriver> line_open(int index) {
    line_state.open_advice.clear();
    if (index < 0 || index >= kHighestCom)
        return nullptr;
    return open_setting(setting_for(index));
}

bool line_named() {
    return std::getenv(kLineVariable) != nullptr;
}

std::unique_ptr<LineDriver> line_open_named() {
    line_state.open_advice.clear();
    const char* value = std::getenv(kLineVariable);
    auto line = open_setting(value ? value : "");
    if (!line)
        line_state.open_advice = std::string(kLineVariable) + " names no line that can be opened (see brakmor(6)).\n";
    return line;
}

const std::string& line_open_advice() {
    return line_state.open_advice;
}

const std::string& line_open_report() {
    return line_state.open_report;
}

}  // namespace line
