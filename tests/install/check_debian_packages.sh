#!/usr/bin/env bash
# Makes the Debian packages of a build, installs them with apt-get, builds and runs a Fortran
# program with the installed vornmd-fortran, runs the installed vornmd-data, then removes the
# packages and checks that none of their files is left. Needs root; changes nothing when a VORNMD package is
# already installed.
# Usage: check_debian_packages.sh <build dir>
set -euo pipefail
build=$(cd "$1" && pwd -P)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
packages=(libvornmd1 libvornmd-dev vornmd-fortran vornmd-tools)

if [ "$(id -u)" != 0 ]; then
  echo "the Debian packages are not tried: installing them needs root"
  exit 0
fi
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q ' installed$'; then
    echo "the Debian packages are not tried: $p is installed on this machine already"
    exit 0
  fi
done

work=$(mktemp -d)
cleanup() {
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/packages" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=()
for p in "${packages[@]}"; do
  deb=$(ls "$work/packages/${p}_"*.deb)
  debs+=("$deb")
done
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${debs[@]}" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; exit 1; }
for p in "${packages[@]}"; do dpkg-query -L "$p"; done | sort -u >"$work/files"

# The installed driver on PATH builds a program that runs on the installed libraries.
[ "$(command -v vornmd-fortran)" = /usr/bin/vornmd-fortran ] || fail "vornmd-fortran on PATH"
if command -v man >/dev/null; then man -w vornmd-fortran >/dev/null 2>&1 || fail "man vornmd-fortran"; fi
[ -n "$(pkg-config --modversion vornmd)" ] || fail "pkg-config finds vornmd"
vornmd-data --help >/dev/null 2>&1 || fail "vornmd-data --help runs on the installed library"
mkdir "$work/run"
cp "$here/consumer/hello.f90" "$work/run/"
if (cd "$work/run" && vornmd-fortran hello.f90 && ./a.out >out.txt); then
  printf 'Hello from VORNMD\r\n' | cmp -s - "$work/run/out.txt" || fail "a.out's output"
  printf 'record 1\r\n' | cmp -s - "$work/run/hello.txt" || fail "a.out's hello.txt"
  if readelf -d "$work/run/a.out" | grep -E 'R(UN)?PATH'; then
    fail "a program linked on the system's libraries needs no run path"
  fi
else
  fail "vornmd-fortran hello.f90 && ./a.out"
fi

# Removed, the packages leave none of their files behind (folders others share may stay).
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get purge"; }
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q ' installed$'; then fail "$p removed"; fi
done
while IFS= read -r file; do
  if [ -e "$file" ] && [ ! -d "$file" ]; then fail "$file left behind"; fi
done <"$work/files"

[ $failures = 0 ] || { echo "$failures check(s) of the Debian packages failed"; exit 1; }
echo "the Debian packages install, build and run hello.f90, and remove cleanly"
