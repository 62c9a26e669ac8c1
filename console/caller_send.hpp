#pragma once
// The rules for a byte to the caller, each tested afresh for every byte or run.

#include <cstdint>
#include <string_view>

// Output and input echo: sent whenever the line has a carrier, local run or not.
void send_if_carrier(std::uint8_t byte);
// A run of output bytes under the same rule, with one carrier test for the run.
void send_run_if_carrier(std::string_view bytes);
// A character of text as output sends it: a tab as one space, a line feed
// as CR LF, each byte when the line has a carrier.
void send_text_char(char c);
// Screen files and the chat: sent only to a remote caller with a carrier.
void send_if_remote(std::uint8_t byte);
