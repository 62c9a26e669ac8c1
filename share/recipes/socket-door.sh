#!/bin/sh
# Brakmor on the socket inherited from the board as an open descriptor.
# Synchronet passes its number on the command line (SOCKET); DOOR32-style
# boards write it on the second line of DOOR32.SYS, read here when SOCKET is
# not given. The socket stands for whichever COM port the drop file names.
# Such a socket is the board's relay, which speaks telnet to the caller
# itself, so the door speaks none on it.
set -eu
node_dir=${1:?usage: socket-door.sh NODE_DIR [SOCKET]}
socket=${2:-}
if [ -z "$socket" ]; then
    door32=$(find "$node_dir" -maxdepth 1 -iname door32.sys | head -n 1)
    socket=$(sed -n 2p "$door32" | tr -d '\r ')
fi
for n in 1 2 3 4 5 6 7 8 9; do
    export "BRAKMOR_COM$n=fd:$socket"
done
exec "$(dirname "$0")/brakmor-node.sh" "$node_dir"
