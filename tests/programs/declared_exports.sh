#!/usr/bin/env bash
# Prints the names of every entry point that the public headers declare with FOR_EXPORT,
# one a line, sorted: the headers are run through the target's preprocessor, so entries
# that a table of macros declares are listed too. Usage: declared_exports.sh CC INCLUDE_DIR
set -euo pipefail
cc=$1 include=$2
echo '#include <vornmd/vornmd.h>' |
  "$cc" -E -P -x c -DVORNMD_EXPORT_SCAN -I "$include" - |
  tr '\n' ' ' | grep -oE '__vornmd_export__[^;{]*' |
  sed -E 's/\(.*//; s/.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*$/\1/' | sort -u
