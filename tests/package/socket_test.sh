#!/bin/sh
# The package's telnet door as systemd runs it: the units pass
# `systemd-analyze verify`, the service's sandbox leaves an overall exposure
# of at most 2.0, and a caller on Debian's telnet plays a guest's visit that
# systemd-socket-activate starts with the service's own commands, handing
# over the accepted connection as systemd does (without the sandbox, which
# the exposure figure covers). The package is unpacked into a scratch
# directory, never installed: the units' /usr paths are the unpacked ones and
# the door directory /var/lib/brakmor a scratch one.
#   socket_test.sh DEB_DIR
set -u
. "$(dirname "$0")/package_lib.sh"
need dpkg-deb systemd-analyze systemd-socket-activate telnet tmux
deb=$(package_file "$1") || exit 1
scratch_unpack "$deb"
status=0
home=$scratch/home
units=$scratch/units
mkdir -p "$home" "$units"
for unit in brakmor.socket brakmor@.service; do
    sed -e "s|/usr/|$root/usr/|g" -e "s|/var/lib/brakmor|$home|g" \
        "$root/lib/systemd/system/$unit" >"$units/$unit"
done
service=$units/brakmor@.service

said=$(MANPATH=$root/usr/share/man systemd-analyze verify "$units/brakmor.socket" "$service" 2>&1) ||
    status=1
[ -z "$said" ] || { echo "systemd-analyze verify: $said"; status=1; }

exposure=$(systemd-analyze security --offline=true "$service" 2>&1 |
    sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
echo "overall exposure: ${exposure:-none}"
awk -v e="${exposure:-99}" 'BEGIN { exit !(e <= 2.0) }' || { echo "exposure above 2.0"; status=1; }

grep -q '^ListenStream=127.0.0.1:2323$' "$units/brakmor.socket" || { echo "not on 127.0.0.1:2323"; status=1; }

# The service's commands and environment, one line each in the unit.
setting() { sed -n "s/^$1=//p" "$service"; }
eval "$(setting ExecStartPre | sed 's/^-//')" || { echo "ExecStartPre failed"; status=1; }
start=$(setting ExecStart)
environment=$(setting Environment)
[ -n "$start" ] && [ -n "$environment" ] || { echo "no ExecStart or Environment"; exit 1; }

# A free port: systemd-socket-activate says where it listens, or gives up.
port=
for try in 1 2 3 4 5; do
    candidate=$((20000 + ($$ * 7 + try * 131) % 30000))
    : >"$scratch/activate.log"
    env -u BRAKMOR PATH=/usr/bin:/bin TMPDIR="$scratch" \
        systemd-socket-activate --accept --inetd -l "127.0.0.1:$candidate" -E "$environment" \
        $start 2>"$scratch/activate.log" &
    activate=$!
    if file_wait "$scratch/activate.log" "Listening on" >/dev/null; then
        port=$candidate && break
    fi
    kill "$activate" 2>/dev/null
done
[ -n "$port" ] || { echo "systemd-socket-activate listened nowhere"; cat "$scratch/activate.log"; exit 1; }
trap 'kill $activate 2>/dev/null; tmux -S "$scratch/tmux" kill-server 2>/dev/null; rm -rf "$scratch"' EXIT

pane_start "TERM=screen telnet 127.0.0.1 $port; sleep 30"
pane_wait "Press Q to Quit" || { cat "$scratch/activate.log"; exit 1; }
pane_keys q
pane_wait "Returning you to the BBS" || status=1
pane_wait "Connection closed by foreign host" || status=1
file_wait "$home/Brakmor.Log" "Guest Caller logged into Brakmor with 60 minutes" || status=1
file_wait "$home/Brakmor.Log" "Leaving brakmor with 59 minutes." || status=1
[ -z "$(find "$scratch" -maxdepth 1 -name 'brakmor-node.*')" ] || { echo "a node directory was left behind"; status=1; }
exit "$status"
