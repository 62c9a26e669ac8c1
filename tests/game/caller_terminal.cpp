/*
 * Replays a byte stream into a grid of cells and a list of text runs. feed hands complete control
 * sequences to csi, which changes colour or cursor, and printable text to put, which writes at
 * that cursor. in_run_ links them: put sets it, and a sequence, CR or LF clears it, so the next
 * character opens a new run.
 */
#include "tests/game/caller_terminal.hpp"

#include <cstdlib>

namespace test {

void CallerTerminal::feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~'))
                ++end;
            // A sequence cut off by the end of the bytes is dropped, not kept for the next feed.
            if (end == bytes.size())
                return;
            csi(bytes[end], std::string(bytes.substr(i + 2, end - i - 2)));
            in_run_ = false;
            i = end;
        } else if (c == '\r') {
            col_ = 1;
            in_run_ = false;
        } else if (c == '\n') {
            ++row_;
            in_run_ = false;
        } else {
            put(c);
        }
    }
}

void CallerTerminal::csi(char final, const std::string& params) {
    if (final == 'm') {
        sgr_ = params;
    } else if (final == 'H') {
        // With "5;12" atoi stops at the semicolon, giving row 5, then column 12.
        row_ = std::atoi(params.c_str());
        const auto semicolon = params.find(';');
        col_ = semicolon == std::string::npos ? 1 : std::atoi(params.c_str() + semicolon + 1);
    } else if (final == 'C') {
        col_ += params.empty() ? 1 : std::atoi(params.c_str());
    }
}

void CallerTerminal::put(char c) {
    if (!in_run_)
        runs_.push_back({row_, col_, sgr_, {}});
    in_run_ = true;
    runs_.back().text += c;
    // Text beyond the grid still joins its run and advances the column; there is no wrapping.
    if (row_ >= 1 && row_ <= 25 && col_ >= 1 && col_ <= 80)
        cells_[row_ - 1][col_ - 1] = c;
    ++col_;
}

std::string CallerTerminal::word_at(int r, int c) const {
    const std::string& line = row(r);
    const auto end = line.find(' ', c - 1);
    return line.substr(c - 1, end == std::string::npos ? std::string::npos : end - (c - 1));
}

std::vector<TextRun> CallerTerminal::runs_of(std::string_view text) const {
    std::vector<TextRun> found;
    for (const TextRun& run : runs_)
        if (run.text == text)
            found.push_back(run);
    return found;
}

CallerTerminal caller_screen_at(std::string_view bytes, std::string_view marker) {
    const auto at = bytes.find(marker);
    return CallerTerminal(at == std::string_view::npos ? bytes : bytes.substr(0, at + marker.size()));
}

}  // namespace test
