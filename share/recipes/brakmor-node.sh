#!/bin/sh
# Runs Brakmor for the caller whose drop file is in NODE_DIR, from NODE_DIR,
# so that each node keeps its own Corvale.Tym. The door's own directory holds
# the Brakmor.Cfg and Brakmor.Log that all nodes share; they are linked into
# the node's directory unless it has its own. Installed on the PATH as
# brakmor-node too, so that a board's command line stays short:
#   brakmor-node [-l LINE] [-b DOOR_DIR] [-c CONSOLE_DIR] [-H] NODE_DIR
# -l sets BRAKMOR_LINE, -b BRAKMOR_HOME (default /var/games/brakmor), -c
# BRAKMOR_CONSOLES and -H BRAKMOR_HANDBACK=1; every other setting comes from
# the environment as it is. BRAKMOR names the program; by default it is the brakmor installed
# beside this script (the bin or games directory of its prefix), else the one
# on the PATH. Exits with the door's code.
set -u
usage="usage: brakmor-node [-l LINE] [-b DOOR_DIR] [-c CONSOLE_DIR] [-H] NODE_DIR"
while getopts l:b:c:H option; do
    case $option in
    l) BRAKMOR_LINE=$OPTARG && export BRAKMOR_LINE ;;
    b) BRAKMOR_HOME=$OPTARG && export BRAKMOR_HOME ;;
    c) BRAKMOR_CONSOLES=$OPTARG && export BRAKMOR_CONSOLES ;;
    H) BRAKMOR_HANDBACK=1 && export BRAKMOR_HANDBACK ;;
    *) echo "$usage" >&2 && exit 1 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "$usage" >&2; exit 1; }
node_dir=$1

# Under a standard-I/O board standard error is the caller's line, as
# standard output is: the sysop's copy of a refusal then goes to syslog only.
refuse() {
    message="brakmor-node: $1"
    [ /dev/fd/1 -ef /dev/fd/2 ] || echo "$message" >&2
    if command -v logger >/dev/null 2>&1; then
        logger -t brakmor -p user.err -- "$message" 2>/dev/null || :
    fi
    exit 1
}

# The program beside this script: PREFIX/bin/brakmor-node finds
# PREFIX/bin/brakmor or PREFIX/games/brakmor, and so does
# PREFIX/share/brakmor/recipes/brakmor-node.sh.
installed_door() {
    here=$(cd "$(dirname "$0")" && pwd) || here=
    case $here in
    */share/brakmor/recipes) prefix=${here%/share/brakmor/recipes} ;;
    *) prefix=$here/.. ;;
    esac
    for program in "$prefix/bin/brakmor" "$prefix/games/brakmor"; do
        [ -f "$program" ] && [ -x "$program" ] && echo "$program" && return
    done
    echo brakmor
}
program=${BRAKMOR:-$(installed_door)}

home=${BRAKMOR_HOME:-/var/games/brakmor}
[ -d "$home" ] || refuse "the door directory $home (BRAKMOR_HOME, -b) is not a directory"
[ -f "$home/Brakmor.Cfg" ] || refuse "the door directory $home has no Brakmor.Cfg"
home=$(cd "$home" && pwd) || refuse "cannot enter the door directory $home"
cd "$node_dir" || refuse "cannot enter the node directory $node_dir"
# A link that points nowhere (made while BRAKMOR_HOME was wrong) is made anew.
for file in Brakmor.Cfg Brakmor.Log; do
    [ -e "$file" ] || ln -sf "$home/$file" "$file" || refuse "cannot link $home/$file into $node_dir"
done

# True when the caller's line may be this script's standard output, by the
# settings: then not a byte goes there after the door's own last one.
line_may_be_stdout() {
    for line in "${BRAKMOR_LINE:-}" "${BRAKMOR_COM1:-}" "${BRAKMOR_COM2:-}" "${BRAKMOR_COM3:-}" \
        "${BRAKMOR_COM4:-}" "${BRAKMOR_COM5:-}" "${BRAKMOR_COM6:-}" "${BRAKMOR_COM7:-}" \
        "${BRAKMOR_COM8:-}" "${BRAKMOR_COM9:-}"; do
        case $line in *stdio | *fd:0 | *fd:1) return 0 ;; esac
    done
    return 1
}

# The door's terminal settings are saved here and put back after the door,
# however it ended, SIGKILL included. The door runs as a child so that this
# can happen; the board's hang-up and time-out signals are passed on to it.
# A child in the background would read /dev/null, so standard input goes to
# it through a spare descriptor (one the board has not passed on).
settings=$(stty -g 2>/dev/null) || settings=
for spare in 9 8 7 6 5 4 3; do
    [ -e "/dev/fd/$spare" ] || break
done
# The board's signals are passed on to the door. One may come before the
# door is started (it is passed on once it is) or after it has gone (a
# board's SIGHUP when the door closed the line: passing it on then fails,
# harmlessly); none ends this script before the door does.
door=
pending=
pass_on() {
    passed=1
    if [ -n "$door" ]; then
        kill -"$1" "$door" 2>/dev/null || :
    else
        pending=$1
    fi
}
for signal in HUP TERM INT QUIT USR1 USR2 ALRM; do
    trap "pass_on $signal" "$signal"
done
eval "exec $spare<&0"
eval "\"\$program\" . <&$spare $spare<&- &"
door=$!
eval "exec $spare<&-"
[ -z "$pending" ] || kill -"$pending" "$door" 2>/dev/null || :
# A wait that a passed signal cut short is repeated: the shell keeps the
# door's status once it has ended. A signal passed on just before a wait that
# then took the door's status leaves nothing more to wait for (127).
status=
while :; do
    passed=
    got=0
    wait "$door" || got=$?
    [ "$got" -eq 127 ] && [ -n "$status" ] && break
    status=$got
    [ -n "$passed" ] || break
done
trap '' HUP TERM INT QUIT USR1 USR2 ALRM
[ -z "$settings" ] || stty "$settings" 2>/dev/null || :
# A door killed by a signal has left its colours on the sysop's terminal.
if [ "$status" -gt 128 ] && [ -t 1 ] && ! line_may_be_stdout; then
    printf '\033[0m'
fi
exit "$status"
