#pragma once
// The two rules for a byte to the caller, each tested afresh for every byte.

#include <cstdint>

// Output and input echo: sent whenever the line has a carrier, local run or not.
void send_if_carrier(std::uint8_t byte);
// Screen files and the chat: sent only to a remote caller with a carrier.
void send_if_remote(std::uint8_t byte);
