#pragma once
// A small model of the caller's ANSI terminal for the game's tests: it reads
// what the door sent (cursor moves, colours, CR LF, text) into 80x25 cells
// and keeps every run of text with the place and colour it was written at.

#include <string>
#include <string_view>
#include <vector>

namespace test {

struct TextRun {
    int row;          // 1-based, where the run began
    int col;
    std::string sgr;  // parameters of the last colour sequence, e.g. "0;1;37;40"
    std::string text;
};

constexpr const char* kBlackOnBlack = "0;30;40";

class CallerTerminal {
public:
    explicit CallerTerminal(std::string_view bytes = {}) { feed(bytes); }
    void feed(std::string_view bytes);

    // Row r (1-based) as 80 characters.
    const std::string& row(int r) const { return cells_[r - 1]; }
    // The characters from (r, c) up to the next blank.
    std::string word_at(int r, int c) const;
    const std::vector<TextRun>& runs() const { return runs_; }
    // Runs of exactly this text, in the order they were sent.
    std::vector<TextRun> runs_of(std::string_view text) const;

private:
    void csi(char final, const std::string& params);
    void put(char c);

    std::vector<std::string> cells_ = std::vector<std::string>(25, std::string(80, ' '));
    std::vector<TextRun> runs_;
    std::string sgr_ = "0";
    int row_ = 1;
    int col_ = 1;
    bool in_run_ = false;
};

// What the caller's screen showed when the door had sent everything up to
// and including the first `marker` (the whole stream when it is absent).
CallerTerminal caller_screen_at(std::string_view bytes, std::string_view marker);

}  // namespace test
