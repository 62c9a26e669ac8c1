#!/bin/sh
# Debian's checker on the package: no error, no warning, no note that is not
# overridden with its reason in debian/brakmor.lintian-overrides.
#   lintian_test.sh DEB_DIR
set -u
. "$(dirname "$0")/package_lib.sh"
need lintian
deb=$(package_file "$1") || exit 1
lintian --display-info --fail-on error,warning,info "$deb"
