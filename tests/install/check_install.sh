#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses the installed tree the way a user does,
# from outside the source tree, with the source and build trees hidden (use_installed.sh).
# Usage: check_install.sh <build dir> <source dir> <version> <bridge built: ON|OFF>
#                         <C compiler> <C flags> <linker flags>
set -euo pipefail
build=$(cd "$1" && pwd -P) source=$(cd "$2" && pwd -P)
version=$3 bridge=$4 cc=$5 cflags=$6 ldflags=$7
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P)
case "$work/" in
  "$source"/*|"$build"/*)
    echo "the temporary folder $work lies in the tree that is to be hidden; set TMPDIR elsewhere"
    exit 1 ;;
esac

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || {
  cat "$work/install.log"; exit 1; }
# What the user's side needs is copied out before the trees are hidden.
cp -r "$here/consumer" "$work/consumer"
cp "$here/use_installed.sh" "$work/"
(cd "$source/include/vornmd" && printf '%s\n' *.h) >"$work/headers"
cc=$(command -v "$cc")

run_consumers() {
  bash "$work/use_installed.sh" "$work" "$version" "$bridge" "$cc" "$cflags" "$ldflags" \
       "$source" "$build"
}
# A private mount namespace lays empty folders over the source and build trees, so nothing
# the installed tree or the consumers' builds refer to can be found there.
hide="mount -t tmpfs vornmd-hidden '$source'"
case "$build/" in "$source"/*) ;; *) hide+="; mount -t tmpfs vornmd-hidden '$build'" ;; esac
mkdir "$work/probe"
if unshare -rm mount -t tmpfs vornmd-probe "$work/probe" 2>/dev/null; then
  export -f run_consumers
  export work version bridge cc cflags ldflags source build
  cd "$work"
  unshare -rm bash -c "set -e; $hide; [ -z \"\$(ls -A '$source')\" ]; run_consumers"
else
  echo "note: no private mount namespace here; the source and build trees stay in place, and"
  echo "      the checks of what the installed files and the programs refer to stand alone"
  cd "$work"
  run_consumers
fi
