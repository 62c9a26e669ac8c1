#!/bin/sh
# The manual page renders with no groff warnings, and man(1) shows it.
set -eu
page=$1/man/brakmor.6
warnings=$(groff -ww -man -Tutf8 "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
rendered=$(MANWIDTH=80 man -l "$page" 2>&1)
case $rendered in
*BRAKMOR_COM*"EXIT STATUS"*) ;;
*) echo "man -l did not render the page: $rendered"; exit 1 ;;
esac
