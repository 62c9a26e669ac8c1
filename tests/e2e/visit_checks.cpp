/*
 * Builds the texts the door's files should hold and compares files, terminal settings or a spot of
 * a screen with what a run left. dos_lines() splits a file and is_log_entry() judges one of its
 * lines, while at_first_prompt() starts a run and waits for the menu. Results go back to the test
 * to act on, except in last_one_shot_hunt_credit(), which records failures itself.
 */
#include "tests/e2e/visit_checks.hpp"

#include <cstdio>
#include <cstring>
#include <regex>

#include "common/cp437.hpp"

namespace e2e {

std::string time_record(const std::string& name, int minutes) {
    char record[96];
    // The name is padded to 40 columns, so "John Smith" is followed by 30 blanks before " TIME =
    // 44" and the CR LF.
    std::snprintf(record, sizeof record, "%-40s TIME = %d\r\n", name.c_str(), minutes);
    return record;
}

std::vector<std::string> dos_lines(const std::string& content, bool* crlf) {
    std::vector<std::string> lines;
    *crlf = true;
    std::size_t start = 0;
    for (std::size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
        // end > start keeps the look back inside this line, also when an empty line opens the
        // file.
        const bool has_cr = end > start && content[end - 1] == '\r';
        *crlf = *crlf && has_cr;
        lines.push_back(content.substr(start, end - start - (has_cr ? 1 : 0)));
    }
    if (start < content.size()) {
        *crlf = false;
        lines.push_back(content.substr(start));
    }
    return lines;
}

bool is_log_entry(const std::string& line, const std::string& message) {
    static const std::regex stamp(
        "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4} ");
    // The stamp with its closing blank is 25 characters. The length is compared first, so neither
    // substr can start beyond the end of a short line.
    return line.size() == 25 + message.size() && std::regex_match(line.substr(0, 25), stamp) &&
           line.substr(25) == message;
}

bool same_termios(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

testing::AssertionResult text_at(const TerminalScreen& screen, int row, int col, const std::string& utf8, int attr) {
    std::string seen;
    std::vector<SeenCell> cells;
    // Counts bytes, not cells: 78 of "═" are 234 bytes but take 78 cells. A row that ends too soon
    // leaves seen short, and the comparison below fails.
    for (int c = col - 1; c < screen.cols() && seen.size() < utf8.size(); ++c) {
        cells.push_back(screen.cell(row - 1, c));
        utf8_append(seen, cells.back().visible() ? cells.back().ch : U' ');
    }
    if (seen != utf8)
        return testing::AssertionFailure() << "row " << row << " col " << col << " shows \"" << seen << "\", not \""
                                           << utf8 << "\"";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // One cell was read for each glyph, so i is a column offset; a cell that shows nothing
        // passes with any attribute.
        if (cells[i].visible() && cells[i].attr() != attr)
            return testing::AssertionFailure() << "row " << row << " col " << col + i << " has attribute 0x"
                                               << std::hex << cells[i].attr() << ", not 0x" << attr;
    }
    return testing::AssertionSuccess();
}

int last_one_shot_hunt_credit(const std::string& log, int price) {
    const auto entry = log.rfind("User went ");
    int hits = 0, shots = 0, won = 0;
    if (entry == std::string::npos || std::sscanf(log.c_str() + entry, "User went %d for %d and won %d", &hits,
                                                  &shots, &won) != 3) {
        ADD_FAILURE() << "no hunt entry in the log:\n" << log;
        return 0;
    }
    EXPECT_EQ(shots, 1) << log;
    // At 3 minutes a shot, "User went 1 for 1 and won 10" gives 7, and a miss that won 0 gives -3.
    return won - price * shots;
}

DoorSetup stepped() {
    DoorSetup setup;
    setup.stepped_clock = true;
    return setup;
}

testing::AssertionResult at_first_prompt(DoorRun& run, int minutes_left) {
    if (auto started = run.start(); !started)
        return started;
    const std::string left = "TimeLeft = " + std::to_string(minutes_left);
    return run.wait_until("the prompt on both sides and " + left,
                          [&](const TerminalScreen& caller, const TerminalScreen& sysop) {
                              return caller.shows(kPrompt) && sysop.shows(kPrompt) && sysop.shows(left);
                          });
}

}  // namespace e2e
