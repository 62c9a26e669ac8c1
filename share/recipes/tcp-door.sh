#!/bin/sh
# Brakmor connecting to the socket server the board opened for this visit on
# PORT (of HOST, default 127.0.0.1). The board reads nothing from the door's
# own terminal then, so the sysop's console is kept headless: drawing it can
# never block the door.
set -eu
usage="usage: tcp-door.sh NODE_DIR PORT [HOST]"
node_dir=${1:?$usage}
port=${2:?$usage}
BRAKMOR_COM1=tcp:${3:-127.0.0.1}:$port
export BRAKMOR_COM1
exec "$(dirname "$0")/brakmor-node.sh" "$node_dir" </dev/null >/dev/null
