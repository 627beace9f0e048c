#!/usr/bin/env bash
# Uses an installed VORNMD as a user's own project does: a C program built with
# find_package(vornmd) and with pkg-config, a Fortran program built with the installed
# vornmd-fortran (and with find_package's vornmd::gfortran_bridge). Run by check_install.sh
# from a copy, with the source and build trees hidden where the system allows it.
# Usage: use_installed.sh <work dir holding prefix/, consumer/ and headers> <version> <bridge built>
#                         <C compiler> <C flags> <linker flags> <source dir> <build dir>
set -euo pipefail
work=$1 version=$2 bridge=$3 cc=$4 cflags=$5 ldflags=$6 source=$7 build=$8
prefix=$work/prefix
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# expect <what> <expected text> <actual file>: the file holds exactly the text.
expect() {
  if ! diff -u --label "expected $1" --label "actual $1" <(printf '%b' "$2") "$3"; then
    fail "$1"
  fi
}

# The library, its SONAME and its link names.
library=$(find "$prefix" -name "libvornmd.so.$version" | head -n 1)
[ -n "$library" ] || { echo "FAILED: no libvornmd.so.$version under $prefix"; exit 1; }
libdir=$(dirname "$library")
[ "$(readlink "$libdir/libvornmd.so.1")" = "libvornmd.so.$version" ] || fail "libvornmd.so.1 -> libvornmd.so.$version"
[ "$(readlink "$libdir/libvornmd.so")" = "libvornmd.so.1" ] || fail "libvornmd.so -> libvornmd.so.1"
readelf -d "$library" | grep -q 'Library soname: \[libvornmd.so.1\]' || fail "SONAME libvornmd.so.1"
while read -r header; do  # every public header of the source tree
  [ -f "$prefix/include/vornmd/$header" ] || fail "include/vornmd/$header installed"
done <"$work/headers"
[ -f "$prefix/share/doc/vornmd/README.md" ] || fail "README installed"

# Nothing installed names the source or build tree: no text file, and no run path of a
# shared library (the bridge's is its own folder).
if grep -rIl -e "$source" -e "$build" "$prefix"; then fail "installed files name the source or build tree"; fi
while IFS= read -r -d '' object; do
  if readelf -d "$object" | grep -E 'R(UN)?PATH' | grep -v 'path: \[\$ORIGIN\]$'; then
    fail "$object has a run path"
  fi
done < <(find "$prefix" -type f -name '*.so*' -print0)

# Output of the C program, the same however it was built.
c_stdout='[   3.142] status 0\n[installed   ] set 1, length 9\n'
c_stderr='zizidi: warning (402): warning from a C program\r\n'
run_c() {  # run_c <how built> <program>
  "$2" >"$work/c.out" 2>"$work/c.err" || fail "$1: exit status $?"
  expect "$1 stdout" "$c_stdout" "$work/c.out"
  expect "$1 stderr" "$c_stderr" "$work/c.err"
}
# The Fortran program writes one line and one record of a file, with VORNMD's CR LF ends
# (libgfortran would end them with LF alone).
run_fortran() {  # run_fortran <how built> <program>
  local scratch
  scratch=$(mktemp -d "$work/run.XXXX")
  (cd "$scratch" && "$2" >"$scratch/.out" 2>"$scratch/.err") || fail "$1: exit status $?"
  expect "$1 stdout" 'Hello from VORNMD\r\n' "$scratch/.out"
  expect "$1 stderr" '' "$scratch/.err"
  expect "$1 hello.txt" 'record 1\r\n' "$scratch/hello.txt"
  # The VORNMD libraries it loads are the installed ones.
  LD_TRACE_LOADED_OBJECTS=1 "$2" | grep vornmd >"$scratch/.loaded" || true
  if [ "$(grep -c " => $libdir/libvornmd" "$scratch/.loaded" || true)" != 2 ]; then
    cat "$scratch/.loaded"
    fail "$1: libvornmd_gfortran and libvornmd loaded from $libdir"
  fi
}

# find_package(vornmd CONFIG)
if cmake -S "$work/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
     -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
     >"$work/cmake.log" 2>&1 &&
   cmake --build "$work/cmake-build" >>"$work/cmake.log" 2>&1; then
  run_c "find_package" "$work/cmake-build/c_consumer"
  if [ "$bridge" = ON ]; then
    if [ -x "$work/cmake-build/fortran_consumer" ]; then
      run_fortran "vornmd::gfortran_bridge" "$work/cmake-build/fortran_consumer"
    else
      fail "find_package gives no vornmd::gfortran_bridge"
    fi
  fi
else
  cat "$work/cmake.log"
  fail "the find_package project builds"
fi

# pkg-config --cflags --libs vornmd
export PKG_CONFIG_PATH=$libdir/pkgconfig
pc_flags=$(pkg-config --cflags --libs vornmd) || fail "pkg-config finds vornmd"
[ "$(pkg-config --modversion vornmd)" = "$version" ] || fail "pkg-config version $version"
[ "$(pkg-config --variable=libdir vornmd)" = "$libdir" ] || fail "pkg-config libdir $libdir"
# shellcheck disable=SC2086
if "$cc" $cflags -o "$work/c_pkg_config" "$work/consumer/consumer.c" $pc_flags $ldflags \
     -Wl,-rpath,"$libdir"; then
  run_c "pkg-config" "$work/c_pkg_config"
else
  fail "the C program builds with: $pc_flags"
fi

if [ "$bridge" = ON ]; then
  driver=$prefix/bin/vornmd-fortran
  # The installed driver tells its version and finds the installed libraries.
  "$driver" --version >"$work/version.out" || fail "vornmd-fortran --version: status $?"
  grep -qx "vornmd-fortran (VORNMD) $version" "$work/version.out" || fail "--version names $version"
  "$driver" --help >"$work/help.out" || fail "vornmd-fortran --help: status $?"
  grep -q "^libraries:  $libdir\$" "$work/help.out" || fail "--help shows the libraries in $libdir"
  gfortran=$(sed -n 's/^gfortran: \([^ ]*\) .*/\1/p' "$work/version.out")
  [ -x "$gfortran" ] || fail "--version names the gfortran it runs: $gfortran"

  if "$driver" -O1 -o "$work/hello" "$work/consumer/hello.f90"; then
    run_fortran "vornmd-fortran" "$work/hello"
    readelf -d "$work/hello" | grep -q "Library runpath: \[$libdir\]" || fail "run path $libdir"
  else
    fail "vornmd-fortran hello.f90"
  fi

  # Failed compiles: gfortran's messages and exit status, unchanged (a syntax error; no
  # input file, where nothing may be linked).
  printf 'program broken\n  x = \nend program broken\n' >"$work/broken.f90"
  for arguments in "-o broken broken.f90" "-o broken"; do
    gfortran_status=0 driver_status=0
    # shellcheck disable=SC2086
    (cd "$work" && "$gfortran" $arguments >gfortran.out 2>&1) || gfortran_status=$?
    # shellcheck disable=SC2086
    (cd "$work" && "$driver" $arguments >driver.out 2>&1) || driver_status=$?
    [ "$gfortran_status" != 0 ] || fail "gfortran $arguments fails"
    [ "$driver_status" = "$gfortran_status" ] ||
      fail "vornmd-fortran $arguments: exit status $driver_status, gfortran's $gfortran_status"
    diff -u --label gfortran --label vornmd-fortran "$work/gfortran.out" "$work/driver.out" ||
      fail "vornmd-fortran $arguments passes gfortran's messages through"
  done
fi

[ $failures = 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "the installed tree serves find_package, pkg-config$([ "$bridge" = ON ] && echo " and vornmd-fortran")"
