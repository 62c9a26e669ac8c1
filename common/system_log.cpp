/*
 * Sends a line to the installed sink or else to syslog; system_report also copies it to standard
 * error when that is a separate file.
 */
#include "common/system_log.hpp"

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "common/common_state.hpp"
#include "common/file_ops.hpp"

namespace {

// False when standard error is closed, or when it shares standard output's file and the line would
// land there.
bool standard_error_apart() {
    struct stat error {};
    return ::fstat(STDERR_FILENO, &error) == 0 && !file_ops::same_file(STDERR_FILENO, STDOUT_FILENO);
}

// One whole write, so that lines of nodes sharing a terminal never mix.
void write_line(int fd, std::string_view line) {
    file_ops::write_all(fd, std::string(line) + '\n');
}

}  // namespace

void system_log(std::string_view line) {
    if (common_state.system_log_sink) {
        common_state.system_log_sink(line);
        return;
    }
    ::openlog("brakmor", LOG_PID, LOG_USER);
    ::syslog(LOG_ERR, "%.*s", static_cast<int>(line.size()), line.data());
    ::closelog();
}

void system_report(std::string_view line) {
    system_log(line);
    if (standard_error_apart())
        write_line(STDERR_FILENO, line);
}

// An empty sink brings syslog back, as system_log tests for one on each call.
void system_log_install(std::function<void(std::string_view)> sink) {
    common_state.system_log_sink = std::move(sink);
}
