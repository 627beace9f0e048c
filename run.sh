#!/usr/bin/env bash
# The project's two commands: `./run.sh examples` (the main job) and `./run.sh test`.
set -euo pipefail
cd "$(dirname "$0")"

install_packages() {
  local need=()
  for p in cmake ninja-build g++ g++-multilib clang libclang-rt-14-dev libgtest-dev googletest libbenchmark-dev \
           libfast-float-dev libmpfr-dev libdw-dev libdw-dev:i386 libcli11-dev libfmt-dev ccache gfortran socat g++-mingw-w64-i686 wine wine32:i386 \
           pkg-config dpkg-dev file; do
    dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
  done
  if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi
    # Wine runs the 32-bit Windows build's tests; its 32-bit half needs the i386 packages.
    dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
  fi
}

build() {  # build <preset>
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

case "${1:-}" in
  examples)
    install_packages
    build default
    for prog in build/default/examples/example_*; do
      [ -x "$prog" ] || continue
      echo "== ${prog##*/example_}"
      "$prog" || echo "(exit status $?)"
    done
    # The Fortran examples run in a scratch folder, where they make and remove their files.
    scratch=$(mktemp -d)
    for prog in "$PWD"/build/default/examples/fortran_*; do
      [ -x "$prog" ] || continue
      echo "== ${prog##*/fortran_}.f90 (gfortran code, VORNMD I/O)"
      (cd "$scratch" && "$prog") || echo "(exit status $?)"
    done
    rm -rf "$scratch"
    ;;
  test)
    install_packages
    # A test that needs more room than the disk has is skipped and says so; this shows why.
    df -h "${TMPDIR:-/tmp}" | tail -1
    export VORNMD_SLOW_TESTS=1
    status=0
    for preset in ${VORNMD_PRESETS:-default asan tsan i386 fuzz general win32}; do
      echo "== preset $preset"
      build "$preset"
      ctest --preset "$preset" || status=1
      # The Debian packages installed with apt-get and removed again (as root only).
      if [ "$preset" = default ]; then
        tests/install/check_debian_packages.sh build/default || status=1
      fi
    done
    exit $status
    ;;
  *)
    echo "usage: $0 examples|test" >&2
    exit 2
    ;;
esac
