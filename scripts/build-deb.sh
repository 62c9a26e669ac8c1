#!/usr/bin/env bash
# Builds the Debian package with debian/rules in a copy of the source tree
# under OUT_DIR, so that dpkg-buildpackage writes its .deb and .buildinfo
# into OUT_DIR (the copy's parent) and nothing into the tree itself.
#   build-deb.sh OUT_DIR [MAINTAINER]
# MAINTAINER ("Name <address>") replaces debian/control's in the copy.
set -euo pipefail
out=${1:?usage: build-deb.sh OUT_DIR [MAINTAINER]}
maintainer=${2:-}
top=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
mkdir -p "$out"
out=$(cd "$out" && pwd)
copy=$out/brakmor-$version
rm -rf "$copy"
mkdir -p "$copy"

# The tree as it stands, edits included, without builds or git's files.
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$top" ls-files -z --cached --others --exclude-standard |
        (cd "$top" && xargs -0 cp --parents -P -t "$copy" 2>/dev/null || true)
else
    tar -C "$top" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$copy" -xf -
fi
[ -f "$copy/debian/rules" ] || { echo "build-deb.sh: the copy has no debian/rules" >&2; exit 1; }
if [ -n "$maintainer" ]; then
    sed -i "s/^Maintainer: .*/Maintainer: ${maintainer//\//\\/}/" "$copy/debian/control"
fi

# dh builds with every core unless told; JOBS is the Makefile's.
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=${JOBS:-2}}
rm -f "$out"/brakmor_*.deb "$out"/brakmor-dbgsym_*.deb "$out"/brakmor_*.buildinfo "$out"/brakmor_*.changes
(cd "$copy" && dpkg-buildpackage -us -uc -b)
rm -rf "$copy"
ls "$out"/brakmor_*.deb
