#!/bin/sh
# Runs Brakmor for the caller whose drop file is in NODE_DIR, from NODE_DIR,
# so that each node keeps its own Corvale.Tym. The door's own directory,
# BRAKMOR_HOME, holds the Brakmor.Cfg and Brakmor.Log that all nodes share;
# they are linked into the node's directory unless it has its own.
# The line is whatever BRAKMOR_COM<n> the caller of this script has set;
# BRAKMOR names the program (default: brakmor on the PATH). Exits with the
# door's code.
set -eu
node_dir=${1:?usage: brakmor-node.sh NODE_DIR}
home=${BRAKMOR_HOME:-/var/games/brakmor}
cd "$node_dir"
for file in Brakmor.Cfg Brakmor.Log; do
    [ -e "$file" ] || [ -L "$file" ] || ln -s "$home/$file" "$file"
done
# The door's terminal settings are saved here and put back after the door,
# however it ended, SIGKILL included. The door runs as a child so that this
# can happen; the board's hang-up and time-out signals are passed on to it.
# A child in the background would read /dev/null, so standard input goes to
# it through a spare descriptor (one the board has not passed on).
settings=$(stty -g 2>/dev/null) || settings=
for spare in 9 8 7 6 5 4 3; do
    [ -e "/dev/fd/$spare" ] || break
done
eval "exec $spare<&0"
eval "\"\${BRAKMOR:-brakmor}\" . <&$spare $spare<&- &"
door=$!
eval "exec $spare<&-"
for signal in HUP TERM INT QUIT USR1 USR2 ALRM; do
    trap "kill -$signal $door 2>/dev/null" "$signal"
done
status=0
wait "$door" || status=$?
while kill -0 "$door" 2>/dev/null; do
    status=0
    wait "$door" || status=$?
done
[ -z "$settings" ] || stty "$settings" 2>/dev/null || :
exit "$status"
