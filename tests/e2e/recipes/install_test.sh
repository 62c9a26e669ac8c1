#!/bin/sh
# `make install` into a staging directory must produce every file that the
# manual page's FILES section lists, with the program runnable and the
# recipe scripts executable. Arguments: the source and the build directory.
set -eu
source_dir=$1
build_dir=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR=$stage cmake --install "$build_dir" --prefix /usr/local >"$stage.log" 2>&1 ||
    { cat "$stage.log"; rm -f "$stage.log"; exit 1; }
rm -f "$stage.log"

# The paths the manual lists: the .B lines of its FILES section.
listed=$(sed -n '/^\.SH FILES$/,/^\.SH /s/^\.B \(\/.*\)$/\1/p' "$source_dir/man/brakmor.6")
[ -n "$listed" ] || { echo "the manual lists no files"; exit 1; }
status=0
for path in $listed /usr/local/share/man/man6/brakmor.6; do
    [ -e "$stage$path" ] || { echo "missing: $path"; status=1; }
done

[ -x "$stage/usr/local/bin/brakmor" ] || { echo "brakmor is not executable"; status=1; }
for script in "$source_dir"/share/recipes/*.sh; do
    installed=$stage/usr/local/share/brakmor/recipes/$(basename "$script")
    [ -x "$installed" ] || { echo "not an executable script: $installed"; status=1; }
done
[ -x "$stage/usr/local/bin/brakmor-node" ] || { echo "brakmor-node is not executable"; status=1; }
cmp -s "$source_dir/share/sample/DORINFO1.DEF" "$stage/usr/local/share/brakmor/DORINFO1.DEF" ||
    { echo "the sample drop file differs"; status=1; }

# The installed program runs: without its argument it says how to run it.
set +e
usage=$("$stage/usr/local/bin/brakmor" </dev/null 2>&1)
code=$?
set -e
[ "$code" -eq 1 ] || { echo "brakmor without arguments exited with $code"; status=1; }
case $usage in
*"The correct way to run Brakmor"*) ;;
*) echo "no usage text from the installed program: $usage"; status=1 ;;
esac

# The node wrapper runs the program beside it, in bin/ or in games/ of its
# prefix, with no brakmor on the PATH: a node without a drop file gets the
# door's own complaint.
mkdir -p "$stage/door" "$stage/node"
cp "$source_dir/share/sample/Brakmor.Cfg" "$stage/door/"
for layout in bin games; do
    if [ "$layout" = games ]; then
        mkdir -p "$stage/usr/local/games"
        mv "$stage/usr/local/bin/brakmor" "$stage/usr/local/games/brakmor"
    fi
    for wrapper in bin/brakmor-node share/brakmor/recipes/brakmor-node.sh; do
        set +e
        said=$(env -u BRAKMOR PATH=/usr/bin:/bin "$stage/usr/local/$wrapper" -b "$stage/door" "$stage/node" \
            </dev/null 2>&1)
        code=$?
        set -e
        case $code:$said in
        1:*"Brakmor could NOT read"*) ;;
        *) echo "$wrapper with the program in $layout/: exit $code: $said"; status=1 ;;
        esac
    done
done
exit "$status"
