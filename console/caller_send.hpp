#pragma once
// The two rules for a byte to the caller, each tested afresh for every byte.

#include <cstdint>

// Output and input echo: sent whenever the line has a carrier, local run or not.
void send_if_carrier(std::uint8_t byte);
// A character of text as output sends it: a tab as one space, a line feed
// as CR LF, each byte when the line has a carrier.
void send_text_char(char c);
// Screen files and the chat: sent only to a remote caller with a carrier.
void send_if_remote(std::uint8_t byte);
