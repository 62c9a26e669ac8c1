#!/bin/sh
# The node wrapper, brakmor-node.sh, around stand-in doors: the exit code it
# hands the board, its refusal of a door directory without Brakmor.Cfg, and
# the links it makes. A stand-in logger on the PATH records the syslog lines.
# Argument: the source directory.
set -u
wrapper=$1/share/recipes/brakmor-node.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home"
touch "$work/home/Brakmor.Cfg"
cat >"$work/bin/logger" <<EOF
#!/bin/sh
echo "\$*" >>"$work/syslog"
EOF
# The door that ends its visit with code $DOOR_CODE, and that the board,
# seeing the line closed, hangs up on with a SIGHUP to the wrapper as it goes.
# Like the real door once its records are written, it keeps its code when
# the wrapper passes that SIGHUP back to it.
cat >"$work/bin/door" <<EOF
#!/bin/sh
touch "$work/door-ran"
trap '' HUP
[ -z "\${HUP_WRAPPER:-}" ] || kill -HUP \$PPID
exit \${DOOR_CODE:-0}
EOF
chmod +x "$work/bin/logger" "$work/bin/door"
PATH=$work/bin:/usr/bin:/bin
export PATH
BRAKMOR=$work/bin/door
export BRAKMOR
status=0
fail() { echo "FAIL: $*"; status=1; }

# The board's SIGHUP, arriving while the door ends or after it has gone, never
# changes the door's code; a refusal or a bad usage is 1.
for code in 0 2 3; do
    for run in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
        mkdir -p "$work/node"
        HUP_WRAPPER=1 DOOR_CODE=$code "$wrapper" -b "$work/home" "$work/node" </dev/null >/dev/null 2>&1
        got=$?
        [ "$got" -eq "$code" ] || { fail "door's code $code, a late SIGHUP, wrapper's $got (run $run)"; break; }
    done
done

# A door directory that is not there, or has no Brakmor.Cfg: exit 1, a line
# on standard error and in syslog naming the directory, no link, no door.
mkdir -p "$work/empty"
refused() { # what; then the wrapper's arguments and environment
    what=$1
    shift
    rm -rf "$work/node" "$work/door-ran" "$work/syslog" && mkdir "$work/node"
    "$@" >"$work/out" 2>"$work/err" </dev/null
    got=$?
    [ "$got" -eq 1 ] || fail "$what: exit $got, not 1"
    [ ! -e "$work/door-ran" ] || fail "$what: the door ran"
    [ -z "$(ls -A "$work/node")" ] || fail "$what: the node directory holds $(ls -A "$work/node")"
    grep -q "^-t brakmor .*brakmor-node: the door directory $dir" "$work/syslog" 2>/dev/null ||
        fail "$what: no syslog line naming $dir: $(cat "$work/syslog" 2>/dev/null)"
}
dir=$work/missing
refused "a mistyped BRAKMOR_HOME" env BRAKMOR_HOME="$dir" "$wrapper" "$work/node"
grep -q "brakmor-node: the door directory $dir .*is not a directory" "$work/err" ||
    fail "no line on standard error: $(cat "$work/err")"
dir=$work/empty
refused "a door directory without Brakmor.Cfg" "$wrapper" -b "$dir" "$work/node"
grep -q "has no Brakmor.Cfg" "$work/err" || fail "no line on standard error: $(cat "$work/err")"
if [ ! -e /var/games/brakmor/Brakmor.Cfg ]; then
    dir=/var/games/brakmor
    refused "BRAKMOR_HOME unset" env -u BRAKMOR_HOME "$wrapper" "$work/node"
fi
# Standard error that is standard output is the caller's line under a
# standard-I/O board: the line goes to syslog alone.
rm -f "$work/syslog"
out=$("$wrapper" -b "$work/empty" "$work/node" 2>&1 </dev/null)
[ -z "$out" ] || fail "the caller's line got: $out"
grep -q "has no Brakmor.Cfg" "$work/syslog" 2>/dev/null || fail "no syslog line with standard error on standard output"

# Links made while BRAKMOR_HOME was wrong point nowhere: they are made anew;
# the node's own file stays.
rm -rf "$work/node" && mkdir "$work/node"
ln -s "$work/missing/Brakmor.Cfg" "$work/node/Brakmor.Cfg"
echo "the node's own" >"$work/node/Brakmor.Log"
"$wrapper" -b "$work/home" "$work/node" </dev/null >/dev/null 2>&1 || fail "the visit after the mend failed"
[ "$(readlink "$work/node/Brakmor.Cfg")" = "$work/home/Brakmor.Cfg" ] ||
    fail "Brakmor.Cfg links to $(readlink "$work/node/Brakmor.Cfg")"
[ ! -L "$work/node/Brakmor.Log" ] && [ "$(cat "$work/node/Brakmor.Log")" = "the node's own" ] ||
    fail "the node's own Brakmor.Log was replaced"
exit "$status"
