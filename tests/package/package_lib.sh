# Shared by the package's tests: skips, the unpacked package, and a program
# on a tmux pane of its own whose screen the test reads. Sourced by sh.

# Exit 77 (skipped) with a message when a tool is missing.
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

# The package that make deb's script built into DEB_DIR.
package_file() {
    set -- "$1"/brakmor_*_*.deb
    [ -f "$1" ] || { echo "no package in $(dirname "$1")"; exit 1; }
    echo "$1"
}

# A scratch directory, removed at the end, with the package unpacked in
# $scratch/root and a tmux server of its own.
scratch_unpack() {
    scratch=$(mktemp -d)
    trap 'tmux -S "$scratch/tmux" kill-server 2>/dev/null; rm -rf "$scratch"' EXIT
    root=$scratch/root
    dpkg-deb -x "$1" "$root"
}

# Runs a command line on an 80x25 pane.
pane_start() {
    tmux -S "$scratch/tmux" -f /dev/null new-session -d -x 80 -y 25 "$1"
}

pane_text() {
    tmux -S "$scratch/tmux" capture-pane -p 2>/dev/null
}

# Waits up to 20 seconds for the pane to show TEXT; fails with the pane.
pane_wait() {
    tries=0
    until pane_text | grep -q -F -- "$1"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 200 ]; then
            echo "never shown: $1"; pane_text; return 1
        fi
        sleep 0.1
    done
}

pane_keys() {
    tmux -S "$scratch/tmux" send-keys -l -- "$1"
}

# Waits up to 20 seconds for FILE to hold TEXT.
file_wait() {
    tries=0
    until grep -q -F -- "$2" "$1" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -gt 200 ]; then
            echo "$1 never held: $2"; cat "$1" 2>/dev/null; return 1
        fi
        sleep 0.1
    done
}
