#pragma once
// The caller's line as the visit sees it: opened from the drop file's COM
// number, checked for the caller, drained at the end, given back on every
// way out. Above the console nothing talks to the port layer.

#include <cstdint>
#include <string>

// True when the drop file names COM0: no line is opened, nothing is
// received, and a missing carrier is no dropped line.
extern bool local_mode;

// A line the drop file names itself (DOOR32.SYS): its comm type and the
// descriptor the board handed over; comm_type -1 when there is none.
struct HandedLine {
    int comm_type = -1;
    int handle = -1;
};

// Opens COM com_port at baud, or sets a local run for COM0. BRAKMOR_LINE,
// when set, is the line whatever the drop file says (COM0 too). Otherwise a
// handed socket is the line; a handed serial line is unless the sysop has
// set the port's BRAKMOR_COM<n>. Returns false when no line can be had, or
// the handle is open but not of the kind its comm type says.
bool caller_line_open(int com_port, std::int32_t baud, const HandedLine& handed = {});
// After a failed caller_line_open: the line to show the sysop about the
// setting to make or the handle refused (ending in a line feed), or "".
const std::string& caller_line_open_advice();
// After a failed caller_line_open: the refused handle for the system log, or "".
const std::string& caller_line_open_report();
// True when the line is the program's own standard input and output; the
// sysop's console then stays headless.
bool caller_line_owns_standard_io();
// Returns once every byte queued for the caller has been sent.
void caller_line_drain();
// Closes the line and gives back what it borrowed (a terminal's settings).
void caller_line_close();
// Ends the visit as a dropped line when the caller is no longer there.
// Returns whether the line has a carrier (false in a local run without
// one), so that output can go by the same status request.
bool carrier_check();
// True when a byte from the caller waits: a remote line with its carrier
// and a byte in (never in a local run). One status request.
bool caller_byte_ready();

// Puts the console's program-wide state (console/console_state.hpp: local_mode,
// the minute tick, the window handles, the chat's repaint, the hot-key hook,
// the wait) back as at program start, closing the system wait's descriptors.
void console_reset();
