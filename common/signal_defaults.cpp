/*
 * Answers from a table of the standard signals first, then by range for the real-time ones.
 * signal_ends_process reduces that answer to yes or no, which crash_restore uses to choose the
 * signals it takes over.
 */
#include "common/signal_defaults.hpp"

#include <signal.h>

namespace {

struct DefaultAction {
    int signal;
    SignalDefault action;
};

// The standard signals' defaults on Linux, as signal(7) lists them.
constexpr DefaultAction kStandardDefaults[] = {
    {SIGHUP, SignalDefault::terminate},    {SIGINT, SignalDefault::terminate},
    {SIGQUIT, SignalDefault::core},        {SIGILL, SignalDefault::core},
    {SIGTRAP, SignalDefault::core},        {SIGABRT, SignalDefault::core},
    {SIGBUS, SignalDefault::core},         {SIGFPE, SignalDefault::core},
    {SIGKILL, SignalDefault::terminate},   {SIGUSR1, SignalDefault::terminate},
    {SIGSEGV, SignalDefault::core},        {SIGUSR2, SignalDefault::terminate},
    {SIGPIPE, SignalDefault::terminate},   {SIGALRM, SignalDefault::terminate},
    {SIGTERM, SignalDefault::terminate},   {SIGSTKFLT, SignalDefault::terminate},
    {SIGCHLD, SignalDefault::ignore},      {SIGCONT, SignalDefault::resume},
    {SIGSTOP, SignalDefault::stop},        {SIGTSTP, SignalDefault::stop},
    {SIGTTIN, SignalDefault::stop},        {SIGTTOU, SignalDefault::stop},
    {SIGURG, SignalDefault::ignore},       {SIGXCPU, SignalDefault::core},
    {SIGXFSZ, SignalDefault::core},        {SIGVTALRM, SignalDefault::terminate},
    {SIGPROF, SignalDefault::terminate},   {SIGWINCH, SignalDefault::ignore},
    {SIGIO, SignalDefault::terminate},     {SIGPWR, SignalDefault::terminate},
    {SIGSYS, SignalDefault::core},
};

}  // namespace

// Every number above the standard ones up to SIGRTMAX is a real-time
// signal, whose default ends the process.
SignalDefault signal_default(int signal) {
    // The order of the table does not matter, as it is searched by number.
    for (const DefaultAction& known : kStandardDefaults)
        if (known.signal == signal)
            return known.action;
    // The real-time range is tested at run time because SIGRTMAX need not be a constant. With
    // SIGSYS at 31 and SIGRTMAX at 64, signal 40 terminates, while 0 and 65 fall through to
    // ignore.
    if (signal > SIGSYS && signal <= SIGRTMAX)
        return SignalDefault::terminate;
    return SignalDefault::ignore;
}

// SIGTERM (terminate) and SIGSEGV (core) give true; SIGTSTP (stop) and SIGCHLD (ignore) give
// false.
bool signal_ends_process(int signal) {
    const SignalDefault action = signal_default(signal);
    return action == SignalDefault::terminate || action == SignalDefault::core;
}
