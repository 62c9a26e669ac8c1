#include "door/visit.hpp"

#include <string>

#include "attach/attach.hpp"
#include "console/caller_line.hpp"
#include "console/caller_send.hpp"
#include "console/chat.hpp"
#include "console/console_state.hpp"
#include "console/door_output.hpp"
#include "console/hotkeys.hpp"
#include "console/status_bar.hpp"
#include "console/wait.hpp"
#include "console/windows.hpp"
#include "door/files/caller_info.hpp"
#include "door/files/config.hpp"
#include "door/files/drop_file.hpp"
#include "door/files/log.hpp"
#include "door/files/minutes_handback.hpp"
#include "door/files/startup_report.hpp"
#include "door/menu.hpp"
#include "door/visit_end.hpp"
#include "common/file_ops.hpp"
#include "common/program_end.hpp"
#include "common/system_log.hpp"
#include "game/game_state.hpp"
#include "game/welcome.hpp"
#include "screen/screen_model.hpp"
#include "terminal/ncurses_terminal.hpp"

namespace {

constexpr const char* kUsage =
    "\n\n\bOops!  The correct way to run Brakmor is to pass the parameter to DORINFO1.DEF."
    "\n  However, if DORINFO1.DEF is in the current directory, simply pass an"
    "\n  asterisk (*).  For more information on DORINFO1.DEF, read your BBS's"
    "\n  documention.  For extra help, refer to the Brakmor documentation."
    "\n  day.\n\n";
constexpr const char* kNoDriver = "\n\n\bDoesn't seem to be a FOSSIL around...  Aborting...\n";
constexpr const char* kNoAnsi = "\nYou must have ANSI to use this door!!\n";
constexpr const char* kNoConsole = "\n\n\bA local run needs the sysop's console, and there is none: ";
constexpr const char* kNoWindows = "\n\n\bAww... You can't use the cool windows!  Sorry...\n";

// What the drop file hands over of its own line: DOOR32.SYS names one.
HandedLine handed_line() {
    if (drop_visit.kind != DropKind::door32)
        return {};
    return {drop_visit.comm_type, drop_visit.comm_handle};
}

// What the sysop reads of a line that cannot be opened: the handed line's
// own fault when the drop file named one, else the drop file's port and its
// setting.
std::string line_failure_report() {
    const std::string& handed = caller_line_open_report();
    return handed.empty() ? startup_report_line() : "brakmor: " + handed;
}

// A local run is played on the sysop's console alone: without one no one
// could play it, so it is refused at once.
// Returns what Brakmor.Log should say of a console that is there but draws
// nothing (the system log has it already), or "".
std::string console_open_for_visit() {
    const std::string unusable = screen::terminal_open_default();
    if (unusable.empty())
        return {};
    if (local_mode)
        program_end(1, std::string(kNoConsole) + unusable + ".\n", "local run refused: no console: " + unusable);
    return screen::terminal() ? "The sysop's console draws nothing: " + unusable + "." : std::string();
}

// Opens the caller's line, or sets a local run for COM0. A line on standard
// input and output keeps the sysop's console headless; otherwise the console
// is drawn on the program's own terminal from here on. Returns the console's
// note for the log, as console_open_for_visit does.
std::string line_open_for_visit() {
    if (!caller_line_open(caller_info.com_port, drop_visit.port_speed, handed_line()))
        program_end(1, kNoDriver + caller_line_open_advice(), line_failure_report());
    if (caller_line_owns_standard_io())
        return {};
    return console_open_for_visit();
}

// Sends text to the caller as door_print would, before any window exists.
void send_to_caller(const char* text) {
    for (const char* c = text; *c; ++c)
        send_text_char(*c);
    caller_line_drain();
}

void turn_away_without_ansi() {
    if (!caller_info.ansi_off)
        return;
    send_to_caller(kNoAnsi);
    program_end(1, kNoAnsi, startup_report_drop_file("the caller has no ANSI, which the door needs"));
}

void open_windows() {
    if (!door_windows_open())
        program_end(1, kNoWindows, startup_report_drop_file("cannot open the door's windows on the screen"));
}

const char* activity_now() {
    if (console_state.chat_running)
        return "chat";
    switch (game_state.scene) {
    case Scene::hunt:
        return "hunt";
    case Scene::help:
        return "help";
    case Scene::menu:
        break;
    }
    return "menu";
}

// The sysop's console on a socket, where the sysop names a directory for it.
void console_offer_for_visit() {
    attach::ConsoleOffer offer;
    offer.node = drop_visit.node;
    offer.node_dir = drop_visit.path.substr(0, drop_visit.path.find_last_of('/') + 1);
    offer.status = [] {
        return console_protocol::Status{{}, caller_info.name, static_cast<int>(caller_info.minutes_left),
                                        activity_now()};
    };
    offer.log = [](const std::string& line) { log_write("%s\n", line.c_str()); };
    attach::console_offer(offer);
}

void start_up(int argc, char** argv) {
    file_ops::file_size_signal_ignore();
    hotkeys_install();
    screen_init();
    if (argc != 2)
        program_end(1, kUsage, startup_report_usage(argc));
    drop_file_read(drop_file_path(argv[1]).c_str());
    handback_prepare();
    const std::string console_note = line_open_for_visit();
    screen_clear();
    turn_away_without_ansi();
    open_windows();
    status_bar_show(StatusView::caller);
    clear_both_screens();
    log_start();  // the notes of a console that draws nothing and of a Brakmor.Cfg
                  // that cannot be read are the visit's first entries
    if (!console_note.empty())
        log_write("%s\n", console_note.c_str());
    config_read();
    log_write("%s logged into Brakmor with %d minutes\n", caller_info.name,
              static_cast<int>(caller_info.minutes_left));
    console_offer_for_visit();
    clear_both_screens();
    chat_set_repaint(welcome_screen_show);
    welcome_screen_show();
}

// Gives both terminals back on every way out, before any message is printed,
// with the last screen drawn and left standing.
struct TerminalsRestored {
    ~TerminalsRestored() {
        screen::screen_flush();
        screen::screen_shutdown();
        caller_line_close();
    }
};

// The visit, ended by program_end; a sysop's interrupt in a local run
// ends it as a quit from the menu would.
ProgramEnd visit_run(int argc, char** argv) {
    try {
        try {
            start_up(argc, argv);
            menu_run();
        } catch (const SysopInterrupt&) {
        }
        visit_end();
    } catch (const ProgramEnd& caught) {
        return caught;
    }
    return {0, {}, {}};
}

}  // namespace

// The closing message goes to the sysop's terminal when it has one, within
// the way out's time there, and to standard output otherwise; a failure's
// report to the system log.
int visit_main(int argc, char** argv) {
    ProgramEnd end{0, {}, {}};
    bool shown = false;
    {
        TerminalsRestored restored;
        end = visit_run(argc, argv);
        shown = screen::screen_close(end.message);
    }
    if (!shown)
        program_end_print(end.message);
    if (!end.report.empty())
        system_report(end.report);
    return end.code;
}
