#pragma once
// What the kernel does with a signal that the program neither handles nor
// ignores, for every signal from 1 to SIGRTMAX: the facts by which the door
// knows which signals would end it.

enum class SignalDefault { terminate, core, ignore, stop, resume };

// The default action of signal; a number outside 1..SIGRTMAX is ignored.
SignalDefault signal_default(int signal);
// True when the default action ends the process (with a core dump or not).
bool signal_ends_process(int signal);
