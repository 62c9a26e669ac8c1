/*
 * Builds the texts that tell the sysop why a start failed. The functions only return strings;
 * nothing here prints or logs. The usage report needs no visit data, while the other two read
 * drop_visit, and the line report caller_info too, so they make sense only after the drop file has
 * been read.
 */
#include "door/files/startup_report.hpp"

#include <cstdlib>

#include "door/files/caller_info.hpp"
#include "door/files/dos_file.hpp"
#include "door/files/drop_file.hpp"

namespace {

// The sysop's setting of the caller's line (BRAKMOR_LINE wins), else that of
// the drop file's port, as the environment has it.
std::string line_setting() {
    // Set but empty still counts as set, and the port's own variable is then not looked at.
    if (const char* named = std::getenv("BRAKMOR_LINE"))
        return std::string("BRAKMOR_LINE=") + named;
    // Port 2 gives BRAKMOR_COM2.
    const std::string variable = "BRAKMOR_COM" + std::to_string(caller_info.com_port);
    const char* value = std::getenv(variable.c_str());
    return value ? variable + "=" + value : variable + " is not set";
}

}  // namespace

std::string startup_report_usage(int argc) {
    return "brakmor: started in " + dos::full_path("") + " with " + std::to_string(argc - 1) +
           " arguments; it takes one, the drop file's directory (* for the working directory)";
}

std::string startup_report_line() {
    std::string report = "brakmor: cannot open the caller's line, COM" + std::to_string(caller_info.com_port) +
                         " of the drop file " + dos::full_path(drop_visit.path);
    if (drop_visit.kind == DropKind::door32)
        report += " (comm type " + std::to_string(drop_visit.comm_type) + ", handle " +
                  std::to_string(drop_visit.comm_handle) + ")";
    return report + "; " + line_setting();
}

std::string startup_report_drop_file(const std::string& what) {
    return "brakmor: " + what + " (the drop file " + dos::full_path(drop_visit.path) + ")";
}
