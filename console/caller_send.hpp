#pragma once
// The rules about the caller, each written once: whether the caller is
// still there, whether a byte from the caller waits, and when a byte goes
// to the caller.

#include <cstdint>
#include <string_view>

// Is the caller still there: ends the visit as a dropped line when a remote
// caller's carrier is gone (a local run has no caller to lose). True when
// the line has a carrier, so that output goes to it; one status request.
bool caller_check();
// Is there a byte from the caller: a remote line with its carrier and a
// byte waiting (never in a local run).
bool caller_byte_ready();

// Output and input echo: sent whenever the line has a carrier, local run or not.
void send_if_carrier(std::uint8_t byte);
// A run of output bytes under the same rule, with one carrier test for the run.
void send_run_if_carrier(std::string_view bytes);
// A character of text as output sends it: a tab as one space, a line feed
// as CR LF, each byte when the line has a carrier.
void send_text_char(char c);
// Screen files and the chat: sent only to a remote caller with a carrier.
void send_if_remote(std::uint8_t byte);
