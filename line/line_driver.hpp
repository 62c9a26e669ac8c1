#pragma once
// The line driver: what a FOSSIL driver did for the door, on a Linux line.
// Production drivers live in line/; tests install a fake.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace line {

class LineDriver {
public:
    virtual ~LineDriver() = default;
    // Function 00h: 8N1 at the speed code in bits 7-5 of settings.
    virtual std::uint16_t set_line(std::uint8_t settings) = 0;
    // Function 01h: queue one byte; writes the queue when it is full (4 KiB).
    virtual std::uint16_t send(std::uint8_t byte) = 0;
    // A run of bytes queued as send queues each of them, in one step.
    virtual void send_run(std::string_view bytes) {
        for (char c : bytes)
            send(static_cast<std::uint8_t>(c));
    }
    // Function 02h: wait for one byte and return it.
    virtual int receive() = 0;
    // Function 03h: carrier 0x0080, data ready 0x0100, fresh within 1 ms.
    virtual std::uint16_t status() = 0;
    // Function 09h: drop what is queued.
    virtual void purge_output() = 0;
    // Function 08h: return once every queued byte has reached the peer.
    virtual void drain_output() = 0;
    // Write the queue now, without waiting for the peer (before every wait).
    virtual void flush_output() = 0;
    // Descriptor the wait polls for input and hang-up; -1 when there is none.
    virtual int wait_fd() const = 0;
    // What the wait's poll(2) has just reported for wait_fd() (its revents):
    // the kernel's answer of this moment, which the next status can use.
    virtual void wait_saw(short revents) { (void)revents; }
    // True when the line is this process's standard input and output; the
    // sysop's console is then headless.
    virtual bool owns_standard_io() const { return false; }
};

// DOOR32.SYS comm types that name a line of their own.
constexpr int kCommTypeSerial = 1;
constexpr int kCommTypeSocket = 2;

// Opens COM (index + 1) as BRAKMOR_COM<n> says; nullptr when it cannot be had.
using LineOpener = std::unique_ptr<LineDriver> (*)(int index);
std::unique_ptr<LineDriver> line_open(int index);
// True when the sysop has set BRAKMOR_COM<index + 1>.
bool line_setting_given(int index);
// True when the sysop names the caller's line itself (BRAKMOR_LINE), for
// every drop file and whatever it says of the line.
bool line_named();
// The line BRAKMOR_LINE names, in BRAKMOR_COM<n>'s terms; nullptr when it
// cannot be had.
std::unique_ptr<LineDriver> line_open_named();
// The line a DOOR32.SYS drop file hands over: comm type 1 and a terminal
// is that descriptor; comm type 2 and a connected stream socket is the
// socket, telnet stripped from what arrives and none sent. No line and no
// refusal for a handle that is no open descriptor or another comm type: the
// COM port's own setting is the line. An open descriptor of another kind is
// refused: no line, and why in line_open_advice() and line_open_report().
struct HandedLineOpen {
    std::unique_ptr<LineDriver> line;
    bool refused = false;
};
HandedLineOpen line_open_handed(int comm_type, int handle);
// What the sysop should set when the last line_open found no line for want
// of a setting, or why a handed line was refused (one line, ending in a line
// feed); "" otherwise.
const std::string& line_open_advice();
// The last refused handle for the system log (what and which handle), or "".
const std::string& line_open_report();

// The driver the port layer talks to (nullptr before port_init or in a
// local run). Tests install a fake here or replace the opener.
void line_install(std::unique_ptr<LineDriver> driver);
LineDriver* line_driver();
void line_set_opener(LineOpener opener);  // nullptr: line_open
// Closes the line and gives back what was borrowed (a terminal's settings).
void line_shutdown();
// Puts the line layer's program-wide state (line/line_state.hpp and
// port_index) back as at program start, closing the line and the signal pipe.
void line_reset();

// Signals are noticed through one pipe: its descriptor becomes readable.
// SIGHUP, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM are a hang-up;
// SIGINT is an interrupt, which the console takes for a hang-up or, in a
// local run, for a normal end. SIGWINCH says that the sysop's terminal
// changed its size.
void line_signals_install();
int line_signal_fd();
// Empties the pipe once the wait has seen it readable; the signals' flags
// keep what came.
void line_signals_drain();
bool line_hung_up();
// SIGINT came.
bool line_interrupted();
// True when SIGWINCH came since the last call.
bool line_take_resize();

}  // namespace line
