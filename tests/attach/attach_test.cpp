// The sysop's console attached over a visit's console socket: brakmor-console
// in a tmux pane as the sysop's terminal, beside a visit on the harness's
// caller line with its clock stepped. What the pane shows is the local
// console's screen; its keys are the local keys; attaching, detaching and a
// client that stalls or dies leave the caller's bytes as they were.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/console_protocol.hpp"
#include "tests/e2e/door_run.hpp"
#include "tests/e2e/hunter.hpp"
#include "tests/e2e/tmux_door.hpp"
#include "tests/e2e/visit_checks.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Shown once a hunt has begun. hunt_and_quit waits for it on the caller's side, and the pane is
// searched for it after a detach.
constexpr const char* kHuntLine = "Type the number of the gun to fire.";
// Left in the pane both when the visit ends and when another client takes the console over.
constexpr const char* kClosed = "the console has closed";
constexpr PaneSize kFull{80, 25};
// The same number stands as text in the setpriv prefix and in the messages the tests look for, so
// they change together.
constexpr uid_t kNobody = 65534;

// A directory for the console sockets, the test's own and closed to others
// by its own mode alone: another user may pass through the one above it.
fs::path consoles_dir(const NodeDir& place, fs::perms perms = fs::perms::owner_all) {
    fs::permissions(place.root(), fs::perms::others_exec, fs::perm_options::add);
    const fs::path dir = place.root() / "consoles";
    fs::create_directory(dir);
    // Set apart from the creation, whose mode the process's umask would narrow: a test that needs
    // a directory writable by its group or by others gets exactly that.
    fs::permissions(dir, perms);
    return dir;
}

// The door learns the directory here and the client in console_command. Both must name the same
// one, or the client looks where no door has put a socket.
DoorSetup console_setup(const fs::path& dir) {
    DoorSetup setup = stepped();
    setup.extra_env = {"BRAKMOR_CONSOLES=" + dir.string()};
    return setup;
}

// The directory and the program's path are quoted for the shell, but args goes in bare, so that it
// may hold several words ("-t 1") or none at all, which asks for the listing.
std::string console_command(const fs::path& dir, const std::string& args) {
    return "env BRAKMOR_CONSOLES=" + quoted(dir.string()) + " " + quoted(BRAKMOR_CONSOLE_PATH) + " " + args;
}

// code stays -1 when the command could not be started or did not exit by itself, so it equals
// neither 0 nor 1, the codes the tests expect.
struct Ran {
    int code;
    std::string output;  // standard output and error
};

// brakmor-console run to its end, as prefix (e.g. setpriv) says, with
// nothing on its standard input.
Ran run_console(const fs::path& dir, const std::string& args, const std::string& prefix = "") {
    // The prefix comes before env, so setpriv has changed the user by the time the client starts.
    // Both outputs go into the one pipe, since popen reads standard output alone.
    const std::string command = prefix + " " + console_command(dir, args) + " </dev/null 2>&1";
    Ran ran{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return ran;
    char bytes[512];
    // Read to the end before pclose: closing the pipe earlier would lose output and could end the
    // client on a broken pipe instead of with its own code.
    for (std::size_t n; (n = std::fread(bytes, 1, sizeof bytes, pipe)) > 0;)
        ran.output.append(bytes, n);
    const int status = ::pclose(pipe);
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// A failed start is recorded as a test failure, yet the pane is still returned, so callers may use
// the pointer without a null check.
std::unique_ptr<TmuxDoor> attach_pane(PaneSize size, const fs::path& dir, const std::string& args = "1") {
    auto pane = std::make_unique<TmuxDoor>(size);
    EXPECT_TRUE(pane->start_command(console_command(dir, args)));
    return pane;
}

// The pane shows the local console's 80x25 screen at its top left, the
// status bar included, glyph by glyph and colour by colour.
testing::AssertionResult pane_shows_console(TmuxDoor& pane, const DoorRun& run) {
    struct Shown {
        std::vector<std::u32string> rows;
        std::vector<int> attrs;
    };
    // Cuts a screen down to the console's own area, so that a 100x30 pane and the local console
    // give models of the same shape. What a larger pane shows to the right or below is not
    // compared.
    const auto model = [](const TerminalScreen& screen) {
        Shown shown;
        for (int row = 0; row < kRows && row < screen.rows(); ++row) {
            shown.rows.push_back(screen.row_glyphs(row).substr(0, kCols));
            // Only cells that are not blank add their colour, so a blank may differ in colour
            // unnoticed. The list carries no positions; it means something only together with
            // equal rows.
            for (int col = 0; col < kCols && col < screen.cols(); ++col)
                if (!screen.cell(row, col).blank())
                    shown.attrs.push_back(screen.cell(row, col).attr());
        }
        return shown;
    };
    // The local console is read again at every look: it may still be drawing
    // the screen the pane already shows.
    return pane.wait_pane("the local console's screen", [&](const TerminalScreen& seen) {
        // The model is built inside with_screens and returned as a copy, so nothing refers to the
        // harness's screen after the call.
        const Shown local = run.with_screens([&](const TerminalScreen&, const TerminalScreen& sysop) { return model(sysop); });
        const Shown attached = model(seen);
        return attached.rows == local.rows && attached.attrs == local.attrs;
    });
}

// Looks at the harness's own local console and not at the pane: after a key pressed in the pane,
// this shows that the door has received it and acted on it.
testing::AssertionResult sysop_shows(DoorRun& run, const std::string& text) {
    return run.wait_until("the local console to show " + text,
                          [&](const TerminalScreen&, const TerminalScreen& sysop) { return sysop.shows(text); });
}

// A visit that offers its console, at its first prompt, and a pane
// attached to that console.
class AttachedVisit : public testing::Test {
protected:
    testing::AssertionResult attach(PaneSize size) {
        // The prompt comes first, because a client started before the door has made its socket
        // would have nothing to connect to.
        if (auto ready = at_first_prompt(run); !ready)
            return ready;
        pane = attach_pane(size, dir);
        return pane_shows_console(*pane, run);
    }

    // The order of these members matters. dir is made from place, and run's setup from dir. They
    // are destroyed in reverse, so the pane goes first, then the visit, and the directory both of
    // them use goes last.
    NodeDir place;
    const fs::path dir = consoles_dir(place);
    DoorRun run{console_setup(dir)};
    std::unique_ptr<TmuxDoor> pane;
};

// The parameter is the size of the pane; the console itself keeps its size.
class AttachedSize : public AttachedVisit, public testing::WithParamInterface<PaneSize> {};

TEST_P(AttachedSize, ShowsTheConsoleAndItsUpAndDownKeysGiveAndTakeMinutes) {
    ASSERT_TRUE(attach(GetParam()));
    EXPECT_TRUE(fs::is_socket(dir / "1"));
    // Owner read and write alone, 0600: this checks the socket's own mode, apart from that of the
    // directory around it.
    EXPECT_EQ(fs::status(dir / "1").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const struct {
        const char* key;
        const char* minutes;
    } presses[] = {{"Up", "TimeLeft = 45"}, {"Down", "TimeLeft = 44"}, {"Down", "TimeLeft = 43"}};
    // Each press is followed through before the next: first the local console must show the new
    // minutes, then the pane must catch up. One Up and two Downs take the 44 minutes at the start
    // to 45, 44 and 43.
    for (const auto& press : presses) {
        pane->press(press.key);
        ASSERT_TRUE(sysop_shows(run, press.minutes));
        ASSERT_TRUE(pane_shows_console(*pane, run)) << press.key;
    }
    run.caller_type("q");
    ASSERT_TRUE(run.exits_with(0));
    // The 43 minutes left by the last key are what the visit saves, so the pane's keys changed the
    // caller's real time and not just the display.
    EXPECT_EQ(run.node().read("Corvale.Tym"), time_record("John Smith", 43));
    ASSERT_TRUE(pane->wait_exit());
    EXPECT_EQ(pane->exit_code(), 0);
    EXPECT_TRUE(pane->capture()->shows(kClosed));
    // symlink_status does not follow links, so even a dangling link left under this name would
    // fail the check.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "1")));
}

// One pane that the console fills exactly, and one with 20 columns and 5 rows to spare.
INSTANTIATE_TEST_SUITE_P(Console, AttachedSize, testing::Values(PaneSize{80, 25}, PaneSize{100, 30}));

TEST_F(AttachedVisit, ChatsWithTheCaller) {
    ASSERT_TRUE(attach(kFull));
    // The same key starts the chat and, further down, ends it.
    pane->press("M-c");
    ASSERT_TRUE(run.wait_caller_text("Chat mode initiated..."));
    pane->type("Hello from the console");
    ASSERT_TRUE(run.wait_caller_text("Hello from the console"));
    run.caller_type("hi sysop");
    ASSERT_TRUE(pane->wait_pane("the caller's words", [](const TerminalScreen& seen) { return seen.shows("hi sysop"); }));
    EXPECT_TRUE(run.main_window_matches());
    pane->press("M-c");
    // Both conditions are needed: the minutes line must be back and the chat's text gone, or a
    // half-redrawn screen would pass.
    ASSERT_TRUE(run.wait_until("the welcome screen again", [](const TerminalScreen& caller, const TerminalScreen&) {
        return caller.shows("Your minutes remaining:") && !caller.shows("Chat mode");
    }));
    ASSERT_TRUE(pane_shows_console(*pane, run));
    run.caller_type("q");
    EXPECT_TRUE(run.exits_with(0));
}

// A client that says it attaches and then never reads: a resize before each
// step makes every frame a whole screen, more than the socket holds.
class StalledClient {
public:
    explicit StalledClient(const fs::path& socket) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
        // The result is only kept here, since a constructor cannot use ASSERT; the test asks
        // connected() afterwards.
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        // Sent as the line "attach xterm 25 80 1 0": 25 rows, 80 columns, UTF-8, and no takeover.
        console_protocol::Hello hello{false, "xterm", 25, 80, true, false};
        send(console_protocol::hello_line(hello));
    }
    ~StalledClient() { ::close(fd_); }
    bool connected() const { return connected_; }
    void resize(int rows) { send(console_protocol::message(console_protocol::kSize, console_protocol::size_payload(rows, 80))); }
    // What the door has queued for it and it has not read.
    int unread() const {
        // Stays 0 if the ioctl fails, which then fails the test's check for a full socket.
        int bytes = 0;
        ::ioctl(fd_, FIONREAD, &bytes);
        return bytes;
    }

private:
    // MSG_NOSIGNAL turns a send to a door that has closed the connection into an error, which is
    // ignored here. Without it SIGPIPE would end the whole test program.
    void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    int fd_ = -1;
    bool connected_ = false;
};

// A hunt stepped for a minute and more, then forfeited, then the end;
// during_step does what a sysop does before each step.
std::string hunt_and_quit(DoorRun& run, const std::function<void(int step)>& during_step) {
    // Every failure returns a short text in place of the caller's bytes, so a caller must tell the
    // two apart by length before comparing results.
    if (!at_first_prompt(run))
        return "no prompt";
    run.caller_type(" ");
    if (!run.wait_caller_text(kHuntLine))
        return "no hunt";
    constexpr int kSteps = 75;
    for (int step = 0; step < kSteps; ++step) {
        // Called before the clock moves, so what the sysop does falls between two steps, at the
        // same point of the hunt in each run.
        during_step(step);
        if (auto stepped = run.step_to_next_second(); !stepped)
            return "step " + std::to_string(step) + ": " + stepped.message();
    }
    run.caller_type("F");
    if (auto summary = run.step_until("the summary", [](const TerminalScreen& caller, const TerminalScreen&) {
            return caller.shows("Here's a summary of your hunt:");
        }, 2); !summary)
        return summary.message();
    if (!leave_summary(run))
        return "no menu after the summary";
    run.caller_type("q");
    if (!run.exits_with(0))
        return "no end";
    return run.caller_bytes();
}

TEST(AttachedConsole, AttachDetachAStalledAndAKilledClientLeaveTheCallersBytesAlone) {
    // The run to compare with: the same keys and the same steps, with no console directory set and
    // nothing attached.
    DoorRun alone(stepped());
    const std::string without = hunt_and_quit(alone, [](int) {});
    // Two runs that failed alike would return equal texts and pass the comparison below. A real
    // transcript is far longer than any failure text, so the length rules that out.
    ASSERT_GT(without.size(), 1000u) << without;

    NodeDir place;
    const fs::path dir = consoles_dir(place);
    DoorRun run(console_setup(dir));
    std::unique_ptr<TmuxDoor> first, second;
    std::unique_ptr<StalledClient> stalled;
    int stalled_unread = 0;
    // Attach at step 3, detach at 5, attach a larger pane at 7, kill its client at 9, connect the
    // stalled client at 10, and resize it at each step from 11 on. Each client is gone before the
    // next one comes, as the door takes one at a time.
    const std::string with = hunt_and_quit(run, [&](int step) {
        switch (step) {
        case 3:  // the hunt's screen as it stands, before the next step
            first = attach_pane(kFull, dir);
            EXPECT_TRUE(pane_shows_console(*first, run));
            break;
        case 5:
            first->press("C-]");
            EXPECT_TRUE(first->wait_exit());
            EXPECT_TRUE(first->capture()->shows(kHuntLine)) << "the last screen stays after a detach";
            break;
        case 7:
            second = attach_pane(PaneSize{100, 30}, dir);
            EXPECT_TRUE(pane_shows_console(*second, run));
            break;
        case 9:
            // door_pid gives the process the pane runs, which is the client here and not the door.
            // SIGKILL leaves it no chance to detach, so the door learns of it only from the closed
            // connection.
            if (std::optional<pid_t> client = second->door_pid())
                ::kill(*client, SIGKILL);
            EXPECT_TRUE(second->wait_exit());
            break;
        case 10:
            stalled = std::make_unique<StalledClient>(dir / "1");
            EXPECT_TRUE(stalled->connected());
            break;
        default:
            // The rows alternate between 26 at odd steps and 25 at even ones. Step 11 asks for 26
            // after the hello's 25, so each message is a real change of size. In the steps before
            // 10 there is no stalled client yet.
            if (stalled)
                stalled->resize(25 + step % 2);
        }
        // Step 74 is the last of the 75 in hunt_and_quit, and the two numbers must move together:
        // if this step never comes, the count stays 0 and the check below fails.
        if (step == 74 && stalled)
            stalled_unread = stalled->unread();
    });
    // Shows that the client really held the door's output back; otherwise equal bytes would prove
    // nothing about a stall.
    EXPECT_GT(stalled_unread, 100'000) << "the stalled client's socket was never full";
    EXPECT_EQ(with.size(), without.size());
    // Compared as a truth value, so that a difference prints this sentence and not two whole
    // transcripts; the sizes above give the first hint.
    EXPECT_TRUE(with == without) << "the caller's bytes differ with a console attached";
}

// A server of another user, for the client's own check.
pid_t foreign_server(const fs::path& socket, int report_fd) {
    // The parent gets the child's pid at once. The child leaves by _exit on each path, so it never
    // runs the rest of the test or the destructors of the fixture it has copied.
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // The group goes first: once the user is given up, the process may no longer change its group.
    // Both calls need the test to run as root.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        ::_exit(2);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
        ::_exit(3);
    // Written only after listen has succeeded, so the parent starts its client when a connection
    // can already be accepted.
    [[maybe_unused]] const ssize_t ready = ::write(report_fd, "r", 1);
    const int client = ::accept(fd, nullptr, nullptr);
    char byte;
    // Blocks until the client sends something or closes. A byte received makes the exit code 1 and
    // a close without one makes it 0; codes 2 and 3 mean that the server could not be set up.
    const ssize_t got = ::recv(client, &byte, 1, 0);
    ::_exit(got > 0 ? 1 : 0);
}

TEST_F(AttachedVisit, OnlyTheDoorsUserGetsInAndOneConsoleAtATime) {
    ASSERT_TRUE(attach(kFull));

    // Without -t a client gives way to the one attached already, even when both belong to the same
    // user.
    const Ran second = run_console(dir, "1");
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.output.find("node 1 has a console attached already"), std::string::npos) << second.output;

    const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    // Here the directory's mode alone stops the other user, before the door sees a connection.
    const Ran denied = run_console(dir, "1", as_nobody);
    EXPECT_EQ(denied.code, 1);
    EXPECT_NE(denied.output.find("Permission denied"), std::string::npos) << denied.output;
    // With the files open to everyone, the door's own check turns it away.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(dir / "1", fs::perms::all);
    // It asks for a takeover, so the refusal rests on the user and not on the console being in
    // use.
    const Ran refused = run_console(dir, "-t 1", as_nobody);
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.output.find("no answer from the door"), std::string::npos) << refused.output;
    ASSERT_TRUE(pane_shows_console(*pane, run)) << "the sysop's console stays attached";

    // The door's own user may take over: the pane's client ends, but the visit goes on until the
    // caller types q.
    const Ran takeover = run_console(dir, "-t 1");
    EXPECT_EQ(takeover.code, 0) << takeover.output;
    ASSERT_TRUE(pane->wait_exit());
    EXPECT_TRUE(pane->capture()->shows(kClosed));
    run.caller_type("q");
    ASSERT_TRUE(run.exits_with(0));
    // Read after the exit, when the log is complete. A missing log becomes an empty text and fails
    // the search.
    const std::string log = run.node().read("Brakmor.Log").value_or("");
    EXPECT_NE(log.find("console for node 1: a connection from uid 65534 refused"), std::string::npos) << log;

    // The client's own check: a socket served by another user gets no key.
    NodeDir other;
    // Open to everyone, since the server runs as another user and has to create its socket in
    // here.
    const fs::path open_dir = consoles_dir(other, fs::perms::all);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t server = foreign_server(open_dir / "9", ready[1]);
    char byte;
    // Waits for the server's ready byte; a client started sooner might find no socket.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const Ran distrust = run_console(open_dir, "9");
    EXPECT_EQ(distrust.code, 1);
    EXPECT_NE(distrust.output.find("served by uid 65534"), std::string::npos) << distrust.output;
    int status = 0;
    ::waitpid(server, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the client sent the foreign server a byte";
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(AttachedConsole, NoSocketInADirectoryOthersMayWriteTo) {
    NodeDir place;
    // Write access for the group is enough for the door to refuse; others have no access here at
    // all.
    const fs::path dir = consoles_dir(place, fs::perms::owner_all | fs::perms::group_all);
    DoorRun run(console_setup(dir));
    ASSERT_TRUE(at_first_prompt(run));
    // The visit reaches its prompt and ends normally without a console: the refusal costs the
    // socket and nothing else.
    EXPECT_TRUE(fs::is_empty(dir));
    run.caller_type("q");
    ASSERT_TRUE(run.exits_with(0));
    const std::string log = run.node().read("Brakmor.Log").value_or("");
    EXPECT_NE(log.find("console for node 1: none offered: " + dir.string() + " is writable by its group or by others"),
              std::string::npos)
        << log;
}

struct NamedNode {
    const char* drop_file_name;
    std::vector<std::string> drop_file;
    const char* socket;
};

// DOOR32.SYS line 11, DOOR.SYS line 4, the n of DORINFOn.DEF, and the node
// directory's name where boards name node 10 differently.
TEST(AttachedConsole, TheSocketIsNamedAfterTheBoardsNode) {
    std::vector<std::string> door_sys(20, "N");
    door_sys[0] = "COM1:";
    door_sys[3] = "5";
    door_sys[9] = "JOHN SMITH";
    door_sys[18] = "45";
    door_sys[19] = "GR";
    const NamedNode cases[] = {
        {"door32.sys", {"2", "-1", "57600", "Board", "7", "JOHN SMITH", "Johnny", "50", "45", "1", "3"}, "3"},
        {"DOOR.SYS", door_sys, "5"},
        {"DORINFO4.DEF", standard_drop_file(), "4"},
        {"DORINFOA.DEF", standard_drop_file(), "node"},
    };
    for (const NamedNode& named : cases) {
        NodeDir place;
        const fs::path dir = consoles_dir(place);
        DoorSetup setup = console_setup(dir);
        setup.drop_file_name = named.drop_file_name;
        setup.drop_file = named.drop_file;
        DoorRun run(setup);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.wait_caller_text(kPrompt)) << named.drop_file_name;
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // The whole directory is compared, so a second file beside the socket fails as well as a
        // wrong name.
        EXPECT_EQ(names, std::vector<std::string>{named.socket}) << named.drop_file_name;
        run.caller_type("q");
        ASSERT_TRUE(run.exits_with(0));
    }
}

// A socket left by a killed visit: nobody listens on it.
void stale_socket(const fs::path& path) {
    // bind creates the file and close leaves it there, since only an unlink removes a socket's
    // name. A connection to it is then refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// Each line's words, one blank between them.
std::vector<std::string> words_by_line(const std::string& text) {
    // Runs of blanks shrink to one and the ends are trimmed, so the listing's column widths may
    // change without breaking the tests. An empty line stays as an empty string.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string joined;
        for (std::string word; words >> word;)
            joined += (joined.empty() ? "" : " ") + word;
        lines.push_back(joined);
    }
    return lines;
}

TEST(AttachedConsole, ListsTheNodesOfTwoVisitsAtOnce) {
    NodeDir place;
    const fs::path dir = consoles_dir(place);
    // Placed before the first visit starts, which has to take over the name 1 although a file
    // holds it already.
    stale_socket(dir / "1");
    DoorRun one(console_setup(dir));
    DoorSetup second_setup = console_setup(dir);
    second_setup.drop_file_name = "DORINFO2.DEF";
    DoorRun two(second_setup);
    ASSERT_TRUE(at_first_prompt(one));
    ASSERT_TRUE(at_first_prompt(two));
    // Moves the second visit into a hunt, so that the two rows differ in what they report as well
    // as in their node.
    two.caller_type(" ");
    ASSERT_TRUE(two.wait_caller_text(kHuntLine));

    const Ran listing = run_console(dir, "");
    EXPECT_EQ(listing.code, 0);
    EXPECT_EQ(words_by_line(listing.output), (std::vector<std::string>{"NODE CALLER MINUTES DOING",
                                                                       "1 John Smith 44 menu", "2 John Smith 44 hunt"}))
        << listing.output;
    one.caller_type("q");
    ASSERT_TRUE(one.exits_with(0));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "1")));
    // The ended visit leaves no row behind, and the other is still listed unchanged.
    EXPECT_EQ(words_by_line(run_console(dir, "").output),
              (std::vector<std::string>{"NODE CALLER MINUTES DOING", "2 John Smith 44 hunt"}));
}

}  // namespace
}  // namespace e2e
