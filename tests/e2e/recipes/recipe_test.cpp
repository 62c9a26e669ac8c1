// The deployment recipes of docs/recipes.md, each run as written there, with only
// the paths (the source tree's scripts, the built program) and ports adapted.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/e2e/recipes/recipe_run.hpp"
#include "tests/e2e/visit_checks.hpp"

namespace recipes {
namespace {
namespace fs = std::filesystem;

const std::string kLocale = "LANG=C.UTF-8";
const std::string kTerm = "TERM=xterm";

// The game screen reached the caller as the door sends it, over the line,
// not as a console drawn on a terminal the caller happens to share.
void expect_door_stream(const RecipeRun& run) {
    EXPECT_NE(run.caller_bytes().find("\x1b[0;1;32;40mWelcome to \x1b[33mBrakmor v1.0"), std::string::npos)
        << run.report();
}

// From the prompt to the farewell: the caller quits at the first prompt,
// which has charged one minute.
void quit_at_first_prompt(RecipeRun& run) {
    ASSERT_TRUE(run.wait_caller_text("Press Q to Quit"));
    expect_door_stream(run);
    run.caller_type("q");
    ASSERT_TRUE(run.wait_caller_text("Returning you to the BBS"));
    ASSERT_TRUE(run.exits_with(0));
}

// John Smith's visit left its trace where brakmor-node.sh puts it: the time
// record in the node's directory, the log in the door's own directory.
void expect_johns_visit_recorded(const RecipeRun& run, bool ended_normally, int minutes = 45) {
    const std::string log = read_text(run.home() / "Brakmor.Log");
    EXPECT_NE(log.find("John Smith logged into Brakmor with " + std::to_string(minutes) + " minutes\r\n"),
              std::string::npos)
        << log;
    if (ended_normally) {
        EXPECT_EQ(read_text(run.node() / "Corvale.Tym"),
                  "John Smith" + std::string(30, ' ') + " TIME = " + std::to_string(minutes - 1) + "\r\n");
        EXPECT_NE(log.find("Leaving brakmor with " + std::to_string(minutes - 1) + " minutes.\r\n"),
                  std::string::npos)
            << log;
    } else {
        EXPECT_FALSE(fs::exists(run.node() / "Corvale.Tym"));
        EXPECT_EQ(log.find("Leaving brakmor"), std::string::npos) << log;
    }
}

std::vector<std::string> node_environment(const RecipeRun& run, const std::string& com1) {
    std::vector<std::string> env{run.path_variable(), kTerm, kLocale, "BRAKMOR_HOME=" + run.home().string()};
    if (!com1.empty())
        env.push_back("BRAKMOR_COM1=" + com1);
    return env;
}

std::string recipe(const std::string& name) {
    return (kRecipes / name).string();
}

// The local run: the installed samples copied into a directory, `brakmor .`.
TEST(LocalRecipe, TheSamplesPlayAVisitOnTheSysopsConsole) {
    RecipeRun run;
    const fs::path here = run.dirs().root() / "brakmor";
    fs::create_directories(here);
    fs::copy_file(kSamples / "Brakmor.Cfg", here / "Brakmor.Cfg");
    fs::copy_file(kSamples / "DORINFO1.DEF", here / "DORINFO1.DEF");

    ASSERT_TRUE(run.start(kProgram, {"."}, {run.path_variable(), kTerm, kLocale}, here.string()));
    ASSERT_TRUE(run.wait_sysop_text("Press Q to Quit"));
    run.sysop_type("q");
    ASSERT_TRUE(run.exits_with(0));
    const std::string record = read_text(here / "Corvale.Tym");
    EXPECT_EQ(record, "Local Sysop" + std::string(29, ' ') + " TIME = 59\r\n");
}

// A serial port or modem: BRAKMOR_COM1 names the device; a pty stands in for
// the port here (its carrier is the other side open, not DCD).
TEST(SerialRecipe, TheDeviceInBrakmorCom1IsTheCallersLine) {
    RecipeRun run;
    auto port = e2e::pty_open(25, 80);
    ASSERT_TRUE(port);
    run.dirs().write_dos_file("DORINFO1.DEF", node_drop_file());
    run.caller_on(port->master.get(), false);

    ASSERT_TRUE(run.start(recipe("brakmor-node.sh"), {run.node().string()},
                          node_environment(run, port->slave_path), run.dirs().root().string()));
    quit_at_first_prompt(run);
    expect_johns_visit_recorded(run, true);
}

// The door's child under brakmor-node.sh, found through /proc.
std::optional<pid_t> child_of(pid_t parent) {
    for (int tries = 0; tries < 250; ++tries) {
        std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
        pid_t pid = 0;
        if (children >> pid && pid > 0)
            return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
}

// SIGKILL leaves the door no way to give its terminal back: the script that
// ran it does, settings and colours, and ends with the code the shell gives a
// killed child.
TEST(SerialRecipe, AKilledDoorLeavesTheTerminalAsItWas) {
    RecipeRun run;
    auto port = e2e::pty_open(25, 80);
    auto console = e2e::pty_open(25, 80);
    ASSERT_TRUE(port && console);
    termios before{};
    ASSERT_EQ(tcgetattr(console->slave.get(), &before), 0);
    run.dirs().write_dos_file("DORINFO1.DEF", node_drop_file());
    run.caller_on(port->master.get(), false);
    ASSERT_TRUE(run.start(recipe("brakmor-node.sh"), {run.node().string()}, node_environment(run, port->slave_path),
                          run.dirs().root().string(), &*console));
    ASSERT_TRUE(run.wait_caller_text("Press Q to Quit"));
    termios during{};
    ASSERT_EQ(tcgetattr(console->slave.get(), &during), 0);
    ASSERT_FALSE(same_settings(during, before)) << "the door did not make its terminal raw";
    const auto door = child_of(run.pid());
    ASSERT_TRUE(door);
    ASSERT_EQ(kill(*door, SIGKILL), 0);
    ASSERT_TRUE(run.exits_with(128 + SIGKILL));
    termios after{};
    ASSERT_EQ(tcgetattr(console->slave.get(), &after), 0);
    EXPECT_TRUE(same_settings(after, before));
    run.pump(200);
    EXPECT_TRUE(run.sysop_bytes().ends_with("\x1b[0m")) << "the door's colours are left on the console";
}

// The source tree's script for an installed path of the recipes.
std::string source_script(const std::string& installed) {
    const std::string name = fs::path(installed).filename().string();
    return recipe(name == "brakmor-node" ? "brakmor-node.sh" : name);
}

// ENiGMA½'s DOOR32.SYS for a stdio door: no socket, 115200, 546 minutes; the
// comm type 2 of 0.5, or the 0 (local) of its releases since September 2026.
struct EnigmaDrop {
    const char* name;
    const char* comm_type;
};

void PrintTo(const EnigmaDrop& drop, std::ostream* out) {
    *out << drop.name;
}

// ENiGMA½'s native door: the menu entry's cmd, args and env, run on a pty in
// cooked mode that is also the caller's line, with its node-named drop file.
class EnigmaRecipe : public testing::TestWithParam<EnigmaDrop> {
protected:
    void SetUp() override {
        line_ = e2e::pty_open(25, 80);
        ASSERT_TRUE(line_);
        ASSERT_EQ(::tcgetattr(line_->slave.get(), &cooked_), 0);
        ASSERT_TRUE(cooked_.c_lflag & ICANON);
        run_.dirs().write_dos_file("DOOR32.SYS", {GetParam().comm_type, "-1", "115200", "ENiGMA 1/2 v0.0.14", "1",
                                                  "John Smith", "johns", "30", "546", "1", "2"});
        read_menu_entry();
        run_.caller_on(line_->master.get(), false);
        ASSERT_TRUE(run_.start(cmd_, {run_.node().string()}, env_, run_.dirs().root().string(), &*line_));
    }

    // The entry as written, its paths moved into this tree; docs/recipes.md
    // shows the same entry, and the submit entry that reaches it by its name.
    void read_menu_entry() {
        const std::string file = read_text(kRecipes / "enigma-door.hjson");
        const std::string body = file.substr(file.find("\nbrakmor: {") + 1);
        EXPECT_NE(read_text(kRecipeDoc).find(body), std::string::npos) << "the recipes' entry differs from the file";
        EXPECT_NE(file.find("action: @menu:brakmor\n"), std::string::npos);
        EXPECT_NE(read_text(kRecipeDoc).find("        action: @menu:brakmor\n"), std::string::npos);
        std::istringstream entry(body);
        bool in_env = false;
        for (std::string line; std::getline(entry, line);) {
            line.erase(0, line.find_first_not_of(' '));
            if (line.starts_with("dropFileType: "))
                EXPECT_EQ(line, "dropFileType: DOOR32");
            else if (line.starts_with("cmd: "))
                cmd_ = source_script(line.substr(5));
            else if (line.starts_with("args: "))
                EXPECT_EQ(line, R"(args: [ "{dropFileDir}" ])");
            else if (line.starts_with("io: "))
                EXPECT_EQ(line, "io: stdio");
            else if (line.starts_with("env: {"))
                in_env = true;
            else if (in_env && line.starts_with("}"))
                in_env = false;
            else if (in_env)
                env_.push_back(adapted(line.substr(0, line.find(':')), line.substr(line.find(": ") + 2)));
        }
        // node-pty names the terminal in the door's environment.
        env_.push_back(kTerm);
    }

    std::string adapted(const std::string& name, const std::string& value) const {
        if (name == "BRAKMOR_HOME")
            return name + "=" + run_.home().string();
        if (name == "PATH")
            return run_.path_variable();
        return name + "=" + value;
    }

    void expect_line_cooked_again() {
        termios now{};
        ASSERT_EQ(::tcgetattr(line_->slave.get(), &now), 0);
        EXPECT_EQ(now.c_lflag, cooked_.c_lflag);
        EXPECT_EQ(now.c_iflag, cooked_.c_iflag);
        EXPECT_EQ(now.c_oflag, cooked_.c_oflag);
    }

    std::optional<e2e::Pty> line_;
    termios cooked_{};
    RecipeRun run_;
    std::string cmd_;
    std::vector<std::string> env_;
};

TEST_P(EnigmaRecipe, AVisitEndsNormallyAndGivesTheTerminalBackCooked) {
    quit_at_first_prompt(run_);
    expect_johns_visit_recorded(run_, true, 546);
    expect_line_cooked_again();
    EXPECT_FALSE(fs::exists(run_.node() / "MODUSER.DAT")) << "nothing handed back unasked";
}

// The board signals a hang-up by one SIGHUP while the pty stays open. The
// door's standard output is the line here, so its closing message goes
// there too, in the colour last set (black on black at a prompt).
TEST_P(EnigmaRecipe, OneSighupIsADroppedLine) {
    ASSERT_TRUE(run_.wait_caller_text("Press Q to Quit"));
    expect_door_stream(run_);
    ASSERT_EQ(::kill(run_.pid(), SIGHUP), 0);
    ASSERT_TRUE(run_.exits_with(2));
    run_.pump(100);
    EXPECT_TRUE(run_.caller_bytes().ends_with("\r\n\r\n\bUser dropped carrier!\r\n")) << run_.report();
    expect_johns_visit_recorded(run_, false, 546);
    expect_line_cooked_again();
}

// The line is the wrapper's standard output: a killed door's colours are the
// caller's business, and the caller gets no byte after the door's last.
TEST_P(EnigmaRecipe, AKilledDoorIsFollowedByNothingOnTheLine) {
    ASSERT_TRUE(run_.wait_caller_text("Press Q to Quit"));
    const auto door = child_of(run_.pid());
    ASSERT_TRUE(door);
    run_.pump(200);
    const std::string before = run_.caller_bytes();
    ASSERT_EQ(::kill(*door, SIGKILL), 0);
    ASSERT_TRUE(run_.exits_with(128 + SIGKILL));
    run_.pump(200);
    EXPECT_EQ(run_.caller_bytes(), before);
    expect_line_cooked_again();
}

INSTANTIATE_TEST_SUITE_P(Door32Sys, EnigmaRecipe,
                         testing::Values(EnigmaDrop{"CommType2HandleMinus1", "2"}, EnigmaDrop{"CommType0Local", "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Socket doors: the board's telnet socket inherited as descriptor 3, its
// number on the command line (Synchronet) or in DOOR32.SYS.
struct SocketCase {
    const char* name;
    bool number_in_door32;
};

void PrintTo(const SocketCase& socket_case, std::ostream* out) {
    *out << socket_case.name;
}

class SocketRecipe : public testing::TestWithParam<SocketCase> {};

// The socket is the board's relay, which speaks telnet to the caller itself:
// the door sends none on it.
TEST_P(SocketRecipe, TheInheritedSocketIsTheLine) {
    RecipeRun run;
    run.dirs().write_dos_file("DORINFO1.DEF", node_drop_file());
    std::vector<std::string> args{run.node().string()};
    if (GetParam().number_in_door32)
        run.dirs().write_dos_file("DOOR32.SYS", {"2", std::to_string(e2e::kInheritedFd), "57600", "Recipe Test Board",
                                                 "1", "John Smith", "John", "50", "45", "1", "1"});
    else
        args.push_back(std::to_string(e2e::kInheritedFd));

    Listener board = listen_local();
    ASSERT_GT(board.port, 0);
    e2e::UniqueFd caller = connect_local(board.port, kWait);
    e2e::UniqueFd door_end = accept_within(board.fd.get(), kWait);
    ASSERT_TRUE(caller && door_end);
    run.caller_owns(std::move(caller), false);
    ASSERT_TRUE(run.start(recipe("socket-door.sh"), args, node_environment(run, ""), run.dirs().root().string(),
                          nullptr, door_end.get()));
    door_end.reset();
    quit_at_first_prompt(run);
    expect_johns_visit_recorded(run, true);
    EXPECT_EQ(run.caller_bytes().find('\xff'), std::string::npos) << "no telnet on a relay";
}

INSTANTIATE_TEST_SUITE_P(Boards, SocketRecipe,
                         testing::Values(SocketCase{"NumberOnTheCommandLine", false},
                                         SocketCase{"NumberInDoor32Sys", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each recipe's command line, as the closing table of docs/recipes.md lists
// it: its first cell, the command in backticks, its lengths for the two prefixes.
struct ListedCommand {
    std::string recipe;
    std::string command;
    std::size_t local_length = 0;
    std::size_t usr_length = 0;
};

std::vector<ListedCommand> listed_commands() {
    const std::string doc = read_text(kRecipeDoc);
    std::istringstream table(doc.substr(doc.find("### The command lines and their lengths")));
    std::vector<ListedCommand> listed;
    for (std::string line; std::getline(table, line);) {
        const auto open = line.find("| `"), close = line.find("` |");
        if (open == std::string::npos || close == std::string::npos)
            continue;
        ListedCommand row{line.substr(2, open - 3), line.substr(open + 3, close - open - 3)};
        std::istringstream lengths(line.substr(close + 3));
        char bar = 0;
        lengths >> row.local_length >> bar >> row.usr_length;
        listed.push_back(row);
    }
    return listed;
}

// A listed recipe's command line for the prefix: the Debian package's is
// the same line with /usr/local/ made /usr/.
enum class Prefix { local, usr };

std::string with_prefix(std::string command, Prefix prefix) {
    if (prefix == Prefix::usr)
        for (auto at = command.find("/usr/local/"); at != std::string::npos; at = command.find("/usr/local/", at))
            command.replace(at, 11, "/usr/");
    return command;
}

std::string recipe_command(const std::string& recipe, Prefix prefix) {
    for (const ListedCommand& row : listed_commands())
        if (row.recipe == recipe)
            return with_prefix(row.command, prefix);
    ADD_FAILURE() << "docs/recipes.md lists no command line for " << recipe;
    return {};
}

constexpr std::size_t kSynchronetKeeps = 100;

// Every listed line is the recipe's own, fits Synchronet's 100 characters
// for both prefixes, and has the length the table says.
TEST(RecipeCommandLines, FitAHundredCharactersForBothPrefixes) {
    const std::string doc = read_text(kRecipeDoc);
    const std::string body = doc.substr(0, doc.find("### The command lines and their lengths"));
    const auto listed = listed_commands();
    ASSERT_GE(listed.size(), 9u);
    for (const ListedCommand& row : listed) {
        const std::string local = with_prefix(row.command, Prefix::local), usr = with_prefix(row.command, Prefix::usr);
        EXPECT_LE(local.size(), kSynchronetKeeps) << row.recipe << ": " << local;
        EXPECT_LE(usr.size(), kSynchronetKeeps) << row.recipe << ": " << usr;
        EXPECT_EQ(row.local_length, local.size()) << row.recipe;
        EXPECT_EQ(row.usr_length, usr.size()) << row.recipe;
        // ENiGMA½'s lines are its cmd and args, shown apart in the recipe.
        if (row.command.find('{') == std::string::npos) {
            EXPECT_NE(body.find(row.command), std::string::npos) << row.recipe << ": the recipe shows another line";
        }
    }
}

// The command as Synchronet runs it: cut at 100 characters, its codes replaced
// by the node directory, the installed paths by this tree's, split at blanks.
std::vector<std::string> as_board_runs(std::string command, const RecipeRun& run) {
    command = command.substr(0, kSynchronetKeeps);
    const std::pair<std::string, std::string> replaced[] = {
        {"%N", run.node().string()}, {"%P", run.node().string()},
        {"/usr/local/bin/brakmor-node", (kRecipes / "brakmor-node.sh").string()},
        {"/usr/bin/brakmor-node", (kRecipes / "brakmor-node.sh").string()},
        {"/usr/local/share/brakmor/recipes", kRecipes.string()},
        {"/usr/share/brakmor/recipes", kRecipes.string()}, {"/var/games/brakmor", run.home().string()}};
    for (const auto& [from, to] : replaced)
        for (auto at = command.find(from); at != std::string::npos; at = command.find(from, at + to.size()))
            command.replace(at, from.size(), to);
    std::vector<std::string> words;
    std::istringstream split(command);
    for (std::string word; split >> word;)
        words.push_back(word);
    return words;
}

// A board's own environment: no Brakmor settings in it.
std::vector<std::string> board_environment(const RecipeRun& run) {
    return {run.path_variable(), kTerm, kLocale};
}

testing::AssertionResult start_as_board(RecipeRun& run, const std::string& command, const e2e::Pty* terminal,
                                        int inherited) {
    const std::vector<std::string> words = as_board_runs(command, run);
    if (words.empty())
        return testing::AssertionFailure() << "no command";
    return run.start(words[0], {words.begin() + 1, words.end()}, board_environment(run),
                     run.dirs().root().string(), terminal, inherited);
}

std::vector<std::string> door32_for(const std::string& handle, const std::string& board,
                                    const std::string& comm_type = "2") {
    return {comm_type, handle, "38400", board, "1", "John Smith", "johns", "50", "45", "1", "1"};
}

void PrintTo(Prefix prefix, std::ostream* out) {
    *out << (prefix == Prefix::local ? "UsrLocal" : "Usr");
}

const std::vector<std::string> kEmptyModUser = {"", "", "", "", "", "", "", "", ""};

std::string moduser_text(int credit) {
    return "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + std::to_string(credit) + "\r\n";
}

// One hunt from the menu: a shot with gun 6, the hunt forfeited, the
// summary left. Returns what it gave or took by the log's last hunt entry,
// at the sample configuration's 3 minutes a shot.
int hunt_one_shot(RecipeRun& run) {
    run.caller_type(" ");
    EXPECT_TRUE(run.wait_caller_text("Type the number of the gun to fire."));
    run.caller_type("6");
    run.pump(300);
    run.caller_type("F");
    EXPECT_TRUE(run.wait_caller_text("Press a key when finished viewing this summary"));
    run.caller_type(" ");
    EXPECT_TRUE(run.wait_caller_text("Press Q to Quit"));
    return e2e::last_one_shot_hunt_credit(read_text(run.home() / "Brakmor.Log"), 3);
}

// Synchronet's socket door: DOOR32.SYS names a loopback relay, the board
// speaks telnet to the caller, and MODUSER.DAT takes the minutes back.
class SynchronetSocketRecipe : public testing::TestWithParam<Prefix> {
protected:
    void SetUp() override {
        run_.dirs().write_dos_file("DOOR32.SYS", door32_for(std::to_string(e2e::kInheritedFd), "Synchronet 3.22"));
        run_.dirs().write_dos_file("MODUSER.DAT", {"", "", "", "", "", "", "", "", "7"});  // the last caller's
        Listener board = listen_local();
        ASSERT_GT(board.port, 0);
        e2e::UniqueFd relay = connect_local(board.port, kWait);
        e2e::UniqueFd door_end = accept_within(board.fd.get(), kWait);
        ASSERT_TRUE(relay && door_end);
        run_.caller_owns(std::move(relay), false);
        ASSERT_TRUE(start_as_board(run_, recipe_command("Synchronet, socket door", GetParam()), nullptr,
                                   door_end.get()));
    }

    RecipeRun run_;
};

TEST_P(SynchronetSocketRecipe, APlayedVisitHandsItsCreditBackInModUser) {
    ASSERT_TRUE(run_.wait_caller_text("Press Q to Quit"));
    EXPECT_EQ(run_.caller_bytes().rfind("\x1b[2J\x1b[H", 0), 0u) << "nothing before the first clear";
    const int credit = hunt_one_shot(run_);
    run_.caller_type("q");
    ASSERT_TRUE(run_.wait_caller_text("Returning you to the BBS"));
    ASSERT_TRUE(run_.exits_with(0));
    EXPECT_EQ(read_text(run_.node() / "MODUSER.DAT"), moduser_text(credit));
    EXPECT_EQ(run_.caller_bytes().find('\xff'), std::string::npos) << "no telnet on the relay";
}

TEST_P(SynchronetSocketRecipe, ADroppedLineHandsBackNothing) {
    ASSERT_TRUE(run_.wait_caller_text("Press Q to Quit"));
    run_.hang_up_line();
    ASSERT_TRUE(run_.exits_with(2));
    EXPECT_FALSE(fs::exists(run_.node() / "MODUSER.DAT")) << "the last caller's credit is gone too";
    expect_johns_visit_recorded(run_, false);
}

INSTANTIATE_TEST_SUITE_P(Prefixes, SynchronetSocketRecipe, testing::Values(Prefix::local, Prefix::usr),
                         [](const auto& info) { return info.param == Prefix::local ? "UsrLocal" : "Usr"; });

// Synchronet's standard I/O door: the setting on the command line names the
// line, whatever the drop file says of it (this DOOR32.SYS says local, with
// no handle); a DORINFO drop file is named after the node in hex and takes
// nothing back.
struct StdioDropCase {
    const char* name;
    const char* file;
    bool door32;
    const char* recipe;
    Prefix prefix;
};

void PrintTo(const StdioDropCase& c, std::ostream* out) {
    *out << c.name;
}

class SynchronetStdioRecipe : public testing::TestWithParam<StdioDropCase> {};

TEST_P(SynchronetStdioRecipe, TheDoorPlaysOnItsOwnTerminal) {
    RecipeRun run;
    auto line = e2e::pty_open(25, 80);
    ASSERT_TRUE(line);
    if (GetParam().door32)
        run.dirs().write_dos_file(GetParam().file, door32_for("-1", "Synchronet 3.22a", "0"));
    else
        run.dirs().write_dos_file(GetParam().file, node_drop_file());
    run.caller_on(line->master.get(), false);
    ASSERT_TRUE(start_as_board(run, recipe_command(GetParam().recipe, GetParam().prefix), &*line, -1));
    quit_at_first_prompt(run);
    expect_johns_visit_recorded(run, true);
    if (GetParam().door32)
        EXPECT_EQ(read_text(run.node() / "MODUSER.DAT"), moduser_text(0)) << "the first prompt's minute is not play";
    else
        EXPECT_FALSE(fs::exists(run.node() / "MODUSER.DAT"));
}

INSTANTIATE_TEST_SUITE_P(Drops, SynchronetStdioRecipe,
                         testing::Values(StdioDropCase{"Door32SysLocal", "DOOR32.SYS", true,
                                                       "Synchronet, standard I/O", Prefix::local},
                                         StdioDropCase{"Door32SysLocalUsr", "DOOR32.SYS", true,
                                                       "Synchronet, standard I/O", Prefix::usr},
                                         StdioDropCase{"DorinfoOfNode10", "DORINFOA.DEF", false,
                                                       "Synchronet, standard I/O, DORINFO", Prefix::local}),
                         [](const auto& info) { return std::string(info.param.name); });

// Mystic's DOOR32.SYS door: the caller's own telnet socket on line 2. The
// caller's client negotiates; the door strips it and offers nothing.
TEST(MysticRecipe, TheCallersTelnetSocketIsTheLine) {
    RecipeRun run;
    run.dirs().write_dos_file("DOOR32.SYS", door32_for(std::to_string(e2e::kInheritedFd), "Mystic BBS 1.12"));
    Listener board = listen_local();
    ASSERT_GT(board.port, 0);
    e2e::UniqueFd caller = connect_local(board.port, kWait);
    e2e::UniqueFd door_end = accept_within(board.fd.get(), kWait);
    ASSERT_TRUE(caller && door_end);
    run.caller_owns(std::move(caller), false);
    ASSERT_TRUE(start_as_board(run, recipe_command("Mystic", Prefix::local), nullptr, door_end.get()));
    door_end.reset();
    ASSERT_TRUE(run.wait_caller_text("Press Q to Quit"));
    const std::string client_says("\xff\xfb\x18\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0\xff\xfd\x01", 18);
    run.caller_type(client_says);
    quit_at_first_prompt(run);
    expect_johns_visit_recorded(run, true);
    EXPECT_EQ(run.caller_bytes().find('\xff'), std::string::npos) << "no telnet offered or answered";
    EXPECT_FALSE(fs::exists(run.node() / "MODUSER.DAT"));
}

// A board's socket server: tcp-door.sh connects to it.
class TcpRecipe : public testing::Test {
protected:
    void SetUp() override {
        run_.dirs().write_dos_file("DORINFO1.DEF", node_drop_file());
        board_ = listen_local();
        ASSERT_GT(board_.port, 0);
        ASSERT_TRUE(run_.start(recipe("tcp-door.sh"), {run_.node().string(), std::to_string(board_.port)},
                               node_environment(run_, ""), run_.dirs().root().string()));
        e2e::UniqueFd door = accept_within(board_.fd.get(), kWait);
        ASSERT_TRUE(door) << run_.report();
        run_.caller_owns(std::move(door), false);
    }

    RecipeRun run_;
    Listener board_;
};

TEST_F(TcpRecipe, TheDoorConnectsAndPlaysAVisit) {
    quit_at_first_prompt(run_);
    expect_johns_visit_recorded(run_, true);
}

TEST_F(TcpRecipe, AClosedConnectionIsADroppedLine) {
    ASSERT_TRUE(run_.wait_caller_text("Press Q to Quit"));
    run_.hang_up_line();
    ASSERT_TRUE(run_.exits_with(2));
    expect_johns_visit_recorded(run_, false);
}

// The telnet door without a board: socat starts telnet-node.sh for every
// connection, in the directory that holds Brakmor.Cfg.
class SocatRecipe : public testing::Test {
protected:
    void SetUp() override {
        Listener probe = listen_local();
        ASSERT_GT(probe.port, 0);
        port_ = probe.port;
        probe.fd.reset();
        const std::vector<std::string> env{run_.path_variable(), kLocale, "TMPDIR=" + run_.tmp().string()};
        ASSERT_TRUE(run_.start("/usr/bin/socat",
                               {"TCP-LISTEN:" + std::to_string(port_) + ",reuseaddr,fork",
                                "EXEC:" + recipe("telnet-node.sh")},
                               env, run_.home().string()));
    }

    void connect_caller() {
        e2e::UniqueFd caller = connect_local(port_, kWait);
        ASSERT_TRUE(caller) << run_.report();
        run_.caller_owns(std::move(caller), true);
    }

    // The node directory of each visit is gone once the visit is over.
    testing::AssertionResult node_directories_removed() {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (!fs::is_empty(run_.tmp())) {
            if (std::chrono::steady_clock::now() > deadline)
                return testing::AssertionFailure() << "a node directory was left behind";
            run_.pump(20);
        }
        return testing::AssertionSuccess();
    }

    std::string log() const { return read_text(run_.home() / "Brakmor.Log"); }

    RecipeRun run_;
    int port_ = 0;
};

TEST_F(SocatRecipe, EachConnectionIsAGuestsVisit) {
    connect_caller();
    ASSERT_TRUE(run_.wait_caller_text("Press Q to Quit"));
    run_.caller_type("q");
    ASSERT_TRUE(run_.wait_caller_text("Returning you to the BBS"));
    ASSERT_TRUE(run_.wait_line_closed());
    EXPECT_TRUE(node_directories_removed());
    EXPECT_NE(log().find("Guest Caller logged into Brakmor with 60 minutes\r\n"), std::string::npos) << log();
    EXPECT_NE(log().find("Leaving brakmor with 59 minutes.\r\n"), std::string::npos) << log();

    // A second caller on the same listener, who hangs up at the prompt.
    connect_caller();
    ASSERT_TRUE(run_.wait_caller_text("Press Q to Quit"));
    run_.hang_up_line();
    EXPECT_TRUE(node_directories_removed());
    const std::string after = log();
    EXPECT_NE(after.find("logged into Brakmor", after.find("Leaving brakmor")), std::string::npos) << after;
    EXPECT_EQ(after.find("Leaving brakmor", after.find("Leaving brakmor") + 1), std::string::npos) << after;
}

}  // namespace
}  // namespace recipes
