#!/usr/bin/env bash
# A local visit: COM0, the sysop plays on this terminal, in BUILD/node.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
node="$top/$build/node"
mkdir -p "$node"
cp -n "$top/share/sample/DORINFO1.DEF" "$top/share/sample/Brakmor.Cfg" "$node/" 2>/dev/null || true
cd "$node"
exec "$top/$build/brakmor" .
