/*
 * Judges what a finished visit leaves behind: the text of the log, the names in the run's
 * directory, and the sysop's last screen and terminal settings. Each check stops at the first
 * thing wrong and returns a failure that says what it was, so a test can assert on it directly.
 * The log check splits the text into lines and lets through separators and whole entries of known
 * wording.
 */
#include "tests/reliability/visit_end_checks.hpp"

#include <algorithm>
#include <regex>
#include <vector>

#include "tests/e2e/visit_checks.hpp"

namespace e2e {
namespace {

// Names that may be there, not names that must be: a missing one passes, and the comparison is
// exact, case included.
const std::vector<std::string> kDoorFiles = {"Brakmor.Cfg", "Brakmor.Log", "Corvale.Tym", "DORINFO1.DEF"};

// The messages of the log's entries, after the time stamp.
bool is_known_entry(const std::string& line, bool leaving_allowed) {
    static const std::regex login("[^\r\n]* logged into Brakmor with -?[0-9]+ minutes");
    static const std::regex hunt("User went [0-9]+ for [0-9]+ and won -?[0-9]+ minutes\\.");
    static const std::regex leaving("Leaving brakmor with -?[0-9]+ minutes\\.");
    static const std::regex settings_unread("cannot read the settings /[^\r\n]*/Brakmor\\.Cfg: [^\r\n;]+; "
                                            "the visit goes on with every value 0, shots free");
    // The size test has to come first, since substr(25) throws on a shorter line. At exactly 25
    // characters the message is empty and matches no pattern.
    if (line.size() < 25 || !is_log_entry(line, line.substr(25)))
        return false;
    const std::string message = line.substr(25);
    // regex_match needs the pattern to cover the whole message, so a hunt entry cut off after "and
    // won 3" is refused.
    return std::regex_match(message, login) || std::regex_match(message, hunt) ||
           std::regex_match(message, settings_unread) ||
           (leaving_allowed && std::regex_match(message, leaving));
}

}  // namespace

testing::AssertionResult log_lines_whole(const std::string& log, bool leaving_allowed) {
    bool crlf = false;
    const std::vector<std::string> lines = dos_lines(log, &crlf);
    if (!crlf)
        return testing::AssertionFailure() << "a log line without CR LF:\n" << log;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool separator = lines[i] == std::string(64, '*');
        if (!separator && !is_known_entry(lines[i], leaving_allowed))
            return testing::AssertionFailure() << "log line " << i + 1 << " is not whole: " << lines[i];
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult only_door_files(const DoorRun& run) {
    for (const std::string& name : run.node().file_names())
        if (std::find(kDoorFiles.begin(), kDoorFiles.end(), name) == kDoorFiles.end())
            return testing::AssertionFailure() << "left behind: " << name;
    return testing::AssertionSuccess();
}

testing::AssertionResult dropped_line_seen(const DoorRun& run) {
    const bool message = run.with_screens([](const auto&, const auto& sysop) { return sysop.shows(kDropped); });
    // "TimeLeft" stands for the status bar: the message with the bar still drawn is a failure too.
    const bool windows = run.with_screens([](const auto&, const auto& sysop) { return sysop.shows("TimeLeft"); });
    if (!message || windows)
        return testing::AssertionFailure() << (message ? "the status bar still stands" : "no message") << "\n"
                                           << run.report();
    if (!same_termios(run.sysop_termios(), run.sysop_termios_at_start()))
        return testing::AssertionFailure() << "the sysop's terminal settings were not given back";
    return testing::AssertionSuccess();
}

const std::string& older_time_record() {
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid.
    static const std::string record = time_record("Mary Jones", 17);
    return record;
}

}  // namespace e2e
