#!/usr/bin/env bash
# VORNMD.DLL exports exactly the entry points that the public headers declare, under their plain
# names (no stdcall @n decoration, no C++ names).
set -euo pipefail
objdump=$1 dll=$2 cc=$3 include=$4
# The export name table of `objdump -p`: lines "[  n] name" after "[Ordinal/Name Pointer] Table".
exported=$("$objdump" -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/ {t = 1; next}
                                     t && /^\t\[ *[0-9]+\] / {print $NF; next}
                                     t && NF == 0 {t = 0}' | sort -u)
declared=$("$(dirname "$0")/declared_exports.sh" "$cc" "$include")
if [ -z "$exported" ]; then echo "no export table found in $dll"; exit 1; fi
extra=$(comm -23 <(echo "$exported") <(echo "$declared") || true)
missing=$(comm -13 <(echo "$exported") <(echo "$declared") || true)
status=0
if [ -n "$extra" ]; then echo "exported but not declared:"; echo "$extra"; status=1; fi
if [ -n "$missing" ]; then echo "declared but not exported:"; echo "$missing"; status=1; fi
[ $status = 0 ] && echo "exports match the header ($(echo "$exported" | wc -l) entry points)"
exit $status
