#!/bin/sh
# One telnet caller without a board, for trying the game:
#   socat TCP-LISTEN:2323,reuseaddr,fork EXEC:/usr/local/share/brakmor/recipes/telnet-node.sh
# Each connection gets a node directory of its own with a drop file for a
# guest on COM1 at 57600 with 60 minutes, removed when the caller leaves.
# Brakmor.Cfg and Brakmor.Log come from BRAKMOR_HOME, by default the
# directory socat was started in. BRAKMOR_COM1 may be preset, for instance to
# utf8+telnet+stdio for callers on UTF-8 terminals.
set -eu
BRAKMOR_HOME=${BRAKMOR_HOME:-$PWD}
BRAKMOR_COM1=${BRAKMOR_COM1:-telnet+stdio}
export BRAKMOR_HOME BRAKMOR_COM1
node_dir=$(mktemp -d "${TMPDIR:-/tmp}/brakmor-node.XXXXXX")
trap 'rm -rf "$node_dir"' EXIT
trap 'exit 2' HUP INT TERM
printf '%s\r\n' "Brakmor Telnet Node" Sysop Sysop COM1 "57600 BAUD,N,8,1" 0 \
    Guest Caller Telnet 1 10 60 >"$node_dir/DORINFO1.DEF"
status=0
"$(dirname "$0")/brakmor-node.sh" "$node_dir" || status=$?
exit "$status"
