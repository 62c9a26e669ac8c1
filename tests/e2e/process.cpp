/*
 * Forks a child, gives it a session, terminal and descriptors of its own, and replaces it with the
 * wanted program. The parent prepares all memory before the fork, and the child then makes system
 * calls only, in an order that matters. Afterwards the parent polls for the end with reap and
 * words the result with describe_status.
 */
#include "tests/e2e/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {
namespace {

// The pointers lead into the given strings, which must outlive the exec and stay unchanged. The
// null at the end is what execve stops at.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Signals as a fresh program expects them (the test runner may ignore some).
void reset_signals() {
    for (int sig = 1; sig < NSIG; ++sig)
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void hand_over(int from, int to) {
    // dup2 onto the same number does nothing and would leave a close-on-exec flag set, so that
    // case clears it by hand.
    if (from == to)
        fcntl(to, F_SETFD, 0);
    else
        dup2(from, to);
}

// Only async-signal-safe calls from here to exec.
// The control socket is first moved above the numbers that the terminal,
// standard error and the inherited socket take.
[[noreturn]] void become_child(const Launch& how, char** argv, char** envp) {
    reset_signals();
    // A control socket that came in as 3, for example, would otherwise be overwritten by the
    // inherited one.
    const int control = how.control >= 0 ? fcntl(how.control, F_DUPFD, 100) : -1;
    // Only a session leader without a terminal can take one with TIOCSCTTY, so this comes first.
    setsid();
    const int terminal = ::open(how.terminal.c_str(), O_RDWR);
    if (terminal < 0)
        _exit(127);
    ioctl(terminal, TIOCSCTTY, 0);
    dup2(terminal, 0);
    dup2(terminal, 1);
    if (terminal > 2)
        close(terminal);
    const int err = ::open(how.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0)
        dup2(err, 2);
    if (err > 2)
        close(err);
    if (how.inherited >= 0)
        hand_over(how.inherited, kInheritedFd);
    if (control >= 0) {
        dup2(control, kControlFd);
        close(control);
    }
    if (chdir(how.cwd.c_str()) != 0)
        _exit(127);
    execve(how.program.c_str(), argv, envp);
    _exit(127);
}

}  // namespace

pid_t launch(const Launch& how) {
    std::vector<std::string> arg_strings{how.program};
    arg_strings.insert(arg_strings.end(), how.args.begin(), how.args.end());
    std::vector<std::string> env_strings = how.env;
    std::vector<char*> argv = c_strings(arg_strings);
    std::vector<char*> envp = c_strings(env_strings);
    const pid_t pid = fork();
    if (pid == 0)
        become_child(how, argv.data(), envp.data());
    return pid;
}

// A status can be collected once: later calls for the same pid give nullopt too.
std::optional<int> reap(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
        return status;
    return std::nullopt;
}

std::string describe_status(int wait_status) {
    if (WIFEXITED(wait_status))
        return "exit code " + std::to_string(WEXITSTATUS(wait_status));
    if (WIFSIGNALED(wait_status))
        return "killed by signal " + std::to_string(WTERMSIG(wait_status));
    return "wait status " + std::to_string(wait_status);
}

}  // namespace e2e
