#!/bin/sh
# The package as a sysop gets it, unpacked into a scratch directory (never
# installed here): every library the program needs is on this system, the
# manual page renders without a warning and names only files the package
# holds, and a local visit through the package's node wrapper plays with the
# package's own program, sample drop file and Brakmor.Cfg.
#   visit_test.sh DEB_DIR
set -u
. "$(dirname "$0")/package_lib.sh"
need dpkg-deb tmux man
deb=$(package_file "$1") || exit 1
scratch_unpack "$deb"
status=0

missing=$(ldd "$root/usr/games/brakmor" | grep 'not found')
[ -z "$missing" ] || { echo "libraries not found: $missing"; status=1; }

manual=$root/usr/share/man/man6/brakmor.6.gz
warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man --warnings: $warnings"; status=1; }
# Every absolute path under /usr or /lib that the page names is in the package.
for path in $(zcat "$manual" | sed 's/\\-/-/g' | grep -oE '(^|[^[:alnum:]_./])/(usr|lib)/[[:alnum:]_./@-]*' |
    sed -e 's|^[^/]||' -e 's/[.]$//' | sort -u); do
    [ -e "$root$path" ] || { echo "the manual names $path, which the package lacks"; status=1; }
done
zcat "$manual" | grep -q '^\.B /usr/games/brakmor$' || { echo "the manual does not name /usr/games/brakmor"; status=1; }

door=$scratch/door
node=$scratch/node
mkdir -p "$door" "$node"
cp "$root/usr/share/brakmor/Brakmor.Cfg" "$door/"
cp "$root/usr/share/brakmor/DORINFO1.DEF" "$node/"
pane_start "env -u BRAKMOR PATH=/usr/bin:/bin TERM=screen '$root/usr/bin/brakmor-node' -b '$door' '$node'; echo \$? >'$scratch/exit'"
pane_wait "Press Q to Quit" || exit 1
pane_keys q
file_wait "$scratch/exit" 0 || status=1
file_wait "$door/Brakmor.Log" "Local Sysop logged into Brakmor with 60 minutes" || status=1
file_wait "$door/Brakmor.Log" "Leaving brakmor with 59 minutes." || status=1
grep -q '^Local Sysop  *TIME = 59' "$node/Corvale.Tym" || { echo "no time record in the node directory"; status=1; }
exit "$status"
