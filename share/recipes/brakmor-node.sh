#!/bin/sh
# Runs Brakmor for the caller whose drop file is in NODE_DIR, from NODE_DIR,
# so that each node keeps its own Corvale.Tym. The door's own directory,
# BRAKMOR_HOME, holds the Brakmor.Cfg and Brakmor.Log that all nodes share;
# they are linked into the node's directory unless it has its own.
# The line is whatever BRAKMOR_COM<n> the caller of this script has set;
# BRAKMOR names the program (default: brakmor on the PATH).
set -eu
node_dir=${1:?usage: brakmor-node.sh NODE_DIR}
home=${BRAKMOR_HOME:-/var/games/brakmor}
cd "$node_dir"
for file in Brakmor.Cfg Brakmor.Log; do
    [ -e "$file" ] || [ -L "$file" ] || ln -s "$home/$file" "$file"
done
exec "${BRAKMOR:-brakmor}" .
