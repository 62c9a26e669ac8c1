#pragma once
// A terminal borrowed for the visit: raw 8N1 while the line is open, given
// back exactly as it was found.

#include <termios.h>

namespace line {

class RawTerminal {
public:
    // Does nothing when fd is not a terminal.
    explicit RawTerminal(int fd);
    ~RawTerminal() { restore(); }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool active() const { return fd_ >= 0; }
    void restore();

private:
    int fd_ = -1;
    termios saved_{};
};

// Raw input and output, eight bits, no parity, one stop bit.
void make_raw_8n1(termios& settings);

}  // namespace line
