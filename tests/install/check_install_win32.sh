#!/usr/bin/env bash
# Makes the zip of the Windows build, unpacks it in a temporary folder and builds the C
# program of consumer/ against it, with the CMake package and with pkg-config, from outside
# the source tree; the programs run under Wine with the zip's bin/ as the only place
# VORNMD.DLL is found.
# Usage: check_install_win32.sh <build dir> <source dir> <version> <C compiler> <wine>
set -euo pipefail
build=$(cd "$1" && pwd -P) source=$(cd "$2" && pwd -P)
version=$3 cc=$4 wine=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
expect() {  # expect <what> <expected text> <actual file>
  if ! diff -u --label "expected $1" --label "actual $1" <(printf '%b' "$2") "$3"; then fail "$1"; fi
}

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work/packages" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work/packages/vornmd-$version-win32.zip")
prefix=$work/unpacked/vornmd-$version-win32
for file in bin/VORNMD.DLL lib/VORNMD.lib include/vornmd/vornmd.h lib/cmake/vornmd/vornmdConfig.cmake \
            lib/pkgconfig/vornmd.pc share/doc/vornmd/README.md; do
  [ -f "$prefix/$file" ] || fail "$file installed"
done
if grep -rIl -e "$source" -e "$build" "$prefix"; then fail "installed files name the source or build tree"; fi
cp -r "$here/consumer" "$work/consumer"
cp "$source/cmake/mingw-i686.cmake" "$work/toolchain.cmake"
cd "$work"

# Wine's drive Z: is the root of the file system.
bin_on_z="Z:${prefix//\//\\}\\bin"
run_c() {  # run_c <how built> <program>
  env WINEDEBUG=-all WINEPATH="$bin_on_z" "$wine" "$2" >"$work/c.out" 2>"$work/c.err" ||
    fail "$1: exit status $?"
  expect "$1 stdout" '[   3.142] status 0\r\n[installed   ] set 1, length 9\r\n' "$work/c.out"
  expect "$1 stderr" 'zizidi: warning (402): warning from a C program\r\n' "$work/c.err"
}

# find_package(vornmd CONFIG) in a cross build of the user's own
if cmake -S consumer -B cmake-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
     -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >cmake.log 2>&1 &&
   cmake --build cmake-build >>cmake.log 2>&1; then
  run_c find_package cmake-build/c_consumer.exe
else
  cat cmake.log
  fail "the find_package project builds"
fi

# pkg-config, told to look in the installed tree only
pc_flags=$(PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" pkg-config --cflags --libs vornmd) ||
  fail "pkg-config finds vornmd"
# shellcheck disable=SC2086
if "$cc" -o c_pkg_config.exe consumer/consumer.c $pc_flags; then
  run_c pkg-config c_pkg_config.exe
else
  fail "the C program builds with: $pc_flags"
fi

[ $failures = 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "the installed Windows tree serves find_package and pkg-config"
