#include "door/files/log.hpp"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "common/clock.hpp"
#include "common/system_log.hpp"
#include "door/files/dos_file.hpp"

namespace {

constexpr const char* kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::size_t kMessageSize = 256;  // 255 characters and the end

std::string log_path() {
    return dos::find_path("", "Brakmor.Log");
}

// The clock's local time as "Tue Jan 01 00:00:00 1970". The names come from
// the tables, not the locale, so the log reads the same on every machine.
// The zone is read once per visit: localtime would look at the zone file again
// for every entry.
std::string local_time_stamp() {
    std::time_t seconds = clock_seconds();
    std::tm time = {};
    if (!localtime_r(&seconds, &time)) time = {};
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%s %s %02d %02d:%02d:%02d %04d",
                  kDayNames[time.tm_wday], kMonthNames[time.tm_mon],
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, time.tm_year + 1900);
    return stamp;
}

}  // namespace

void log_start() {
    dos::append_text(log_path(), std::string(64, '*') + "\n");
}

// One entry: the time stamp, a blank and the message, which brings its own
// line feed. The whole entry goes out in one append.
void log_write(const char* format, ...) {
    char message[kMessageSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    dos::append_text(log_path(), local_time_stamp() + " " + message);
}

void log_notice(std::string_view text) {
    log_write("%.*s\n", static_cast<int>(text.size()), text.data());
    system_log(text);
}

bool time_record_write(const char* name, std::int32_t minutes) {
    int length = std::snprintf(nullptr, 0, "%-40s TIME = %d\n", name, static_cast<int>(minutes));
    if (length < 0) return false;
    std::string record(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(record.data(), record.size(), "%-40s TIME = %d\n", name, static_cast<int>(minutes));
    record.pop_back();
    return dos::replace_text(dos::find_path("", "Corvale.Tym"), record);
}
