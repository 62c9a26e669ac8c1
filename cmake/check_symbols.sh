#!/bin/sh
# sh check_symbols.sh ARCHIVES RUNTIME SEALED_RUNTIME [PENDING]
#
# Fails when a layer's library uses a symbol that none of the libraries it
# links defines (its own links and, through them, their public links), that
# is not the C and C++ runtime's and not one of the layer's own outside
# libraries'; and when a sealed layer uses a runtime symbol that is not on the
# sealed layers' allow-list. A hand-written declaration of another layer's
# function or of an OS call links as well as an include would, so only the
# archives tell what a library really reaches.
#   ARCHIVES        target|archive|linked layer targets,...|outside library files,...|sealed or open
#   RUNTIME         the runtime's library files, one a line
#   SEALED_RUNTIME  one extended regular expression a line over demangled
#                   names, the runtime symbols a sealed layer may use
#   PENDING         symbol|target|expression|why: a runtime use of a sealed
#                   layer that a move under way takes out; each must still
#                   match (the expression may hold "|", the why may not)
set -eu
archives=$1
runtime=$2
sealed_runtime=$3
pending=${4:-/dev/null}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# The files a linker script (libncursesw.so: INPUT(libncursesw.so.6 -ltinfo))
# stands for, found beside it.
script_files() {
    dir=$(dirname "$1")
    sed -n 's/^[ \t]*\(INPUT\|GROUP\)[ \t]*(\(.*\)).*/\2/p' "$1" | tr ' ' '\n' |
        while read -r name; do
            case $name in
            '' | AS_NEEDED | '(' | ')') ;;
            -l*) echo "$dir/lib${name#-l}.so" ;;
            /*) echo "$name" ;;
            *) echo "$dir/$name" ;;
            esac
        done
}

# Stops the check on a library file that is not there.
readable() {
    for file in "$@"; do
        [ -r "$file" ] || { echo "check_symbols.sh: cannot read $file" >&2; exit 2; }
    done
}

# nm's lines of the external symbols that a library file defines.
defined_lines() {
    case $1 in
    *.so | *.so.*)
        if grep -q -s -m1 -E '^[ \t]*(INPUT|GROUP)' "$1"; then
            script_files "$1" | while read -r file; do defined_lines "$file"; done
        else
            nm -D -P --defined-only "$1" 2>/dev/null
        fi ;;
    *) nm -P -g --defined-only "$1" 2>/dev/null ;;
    esac
}

# The symbol names of nm -P lines, without their version, sorted once each.
names() {
    awk 'NF >= 2 { sub(/@.*/, "", $1); print $1 }' | sort -u
}

# The extended regular expressions of a list file, without comments.
expressions() {
    grep -v -E '^[ \t]*(#|$)' "$1" || true
}

readable $(cat "$runtime")
for file in $(cat "$runtime"); do defined_lines "$file"; done | names >"$work/runtime"
# The linker makes the table that position-independent code reaches through.
echo _GLOBAL_OFFSET_TABLE_ >>"$work/runtime"
sort -u -o "$work/runtime" "$work/runtime"
expressions "$sealed_runtime" >"$work/sealed_runtime"

# First every layer's own definitions, since a layer may name any other.
while IFS='|' read -r target archive links outside kind <&3; do
    [ -n "$target" ] || continue
    outside=$(echo "$outside" | tr ',' ' ')
    readable "$archive" $outside
    defined_lines "$archive" | names >"$work/$target.defined"
    nm -P -u "$archive" 2>/dev/null | names | comm -23 - "$work/$target.defined" >"$work/$target.used"
    for file in $outside; do defined_lines "$file"; done | names >"$work/$target.outside"
done 3<"$archives"

# The layers whose archive defines the symbol, for the failure's message.
definers() {
    for file in "$work"/*.defined; do
        if grep -q -x -F -e "$1" "$file"; then basename "$file" .defined; fi
    done | tr '\n' ' '
}

# The symbols of target that neither its links nor the runtime give it.
check_links() {
    target=$1 links=$2
    for link in $(echo "$links" | tr ',' ' '); do cat "$work/$link.defined"; done |
        cat - "$work/$target.outside" "$work/runtime" | sort -u >"$work/given"
    comm -23 "$work/$target.used" "$work/given" >"$work/missing"
    while read -r symbol; do
        shown=$(echo "$symbol" | c++filt)
        found=$(definers "$symbol")
        if [ -n "$found" ]; then
            fail "$target uses '$shown', defined in ${found% }, which $target does not link:" \
                "link that layer if it lies below, or reach it through one that $target links"
        else
            fail "$target uses '$shown', which no library that $target links defines," \
                "nor the runtime, nor $target's own outside libraries"
        fi
    done <"$work/missing"
}

# The pending exceptions of target, as expressions, one a line.
pending_of() {
    awk -F'|' -v target="$1" '$1 == "symbol" && $2 == target {
        expression = $3
        for (i = 4; i < NF; i++) expression = expression "|" $i
        print expression
    }' "$pending"
}

# The runtime symbols of a sealed target off the allow-list.
check_sealed() {
    target=$1
    comm -12 "$work/$target.used" "$work/runtime" | c++filt |
        grep -v -x -E -f "$work/sealed_runtime" >"$work/off_list" || true
    pending_of "$target" >"$work/pending"
    while read -r expression; do
        grep -q -E -e "$expression" "$work/off_list" ||
            fail "$target: the pending exception '$expression' in $pending matches nothing now; remove it"
    done <"$work/pending"
    while read -r shown; do
        if [ -s "$work/pending" ] && echo "$shown" | grep -q -E -f "$work/pending"; then
            continue
        fi
        fail "$target uses the runtime's '$shown', which a sealed layer may not reach" \
            "(allow-list: $sealed_runtime): files, descriptors, signals, threads, the clock" \
            "and the environment come through the layers below"
    done <"$work/off_list"
}

count=0
while IFS='|' read -r target archive links outside kind <&3; do
    [ -n "$target" ] || continue
    count=$((count + 1))
    check_links "$target" "$links"
    if [ "$kind" = sealed ]; then check_sealed "$target"; fi
done 3<"$archives"

if [ "$failures" -gt 0 ]; then
    echo "$failures symbol(s) outside what their library links"
    exit 1
fi
echo "every undefined symbol of $count layers' libraries comes from what it links"
