#!/usr/bin/env bash
# Installs the Debian packages that one make target needs, named by the group
# given as the argument (default: build):
#   run    the compiler and libraries of the door alone (make run)
#   build  run, and the test libraries; the tests are configured with it
#   deb    run, and the Debian package tools (make deb)
#   test   build, deb, and the programs that the tests run (telnet, socat, man,
#          the package checkers lintian and mandoc, systemd's unit tools)
#   bench  test, and strace for the figures of system calls
#   fuzz   the libraries of a build, and clang with libFuzzer
# Does nothing when everything is there; runs apt-get update first otherwise.
set -euo pipefail

# zlib1g-dev is for BRAKMOR_STATIC_LIBS=ON only, whose libtelnet.a needs it.
run=(build-essential cmake ninja-build pkg-config libncurses-dev libtelnet-dev)
base=("${run[@]}" zlib1g-dev)
build=("${base[@]}" libgtest-dev libgmock-dev libvterm-dev)
deb=("${run[@]}" dpkg-dev debhelper)
test=("${build[@]}" "${deb[@]}" telnet socat tmux groff-base man-db mandoc lintian systemd)
bench=("${test[@]}" strace libbenchmark-dev)
fuzz=("${base[@]}" clang libclang-rt-14-dev)

group=${1:-build}
case $group in
run) packages=("${run[@]}") ;;
deb) packages=("${deb[@]}") ;;
build) packages=("${build[@]}") ;;
test) packages=("${test[@]}") ;;
bench) packages=("${bench[@]}") ;;
fuzz) packages=("${fuzz[@]}") ;;
*) echo "install-deps.sh: no package group '$group' (run, build, deb, test, bench, fuzz)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
