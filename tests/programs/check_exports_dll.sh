#!/usr/bin/env bash
# VORNMD.DLL exports exactly the entry points that vornmd.h declares, under their plain
# names (no stdcall @n decoration, no C++ names).
set -euo pipefail
objdump=$1 dll=$2 header=$3
# The export name table of `objdump -p`: lines "[  n] name" after "[Ordinal/Name Pointer] Table".
exported=$("$objdump" -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/ {t = 1; next}
                                     t && /^\t\[ *[0-9]+\] / {print $NF; next}
                                     t && NF == 0 {t = 0}' | sort -u)
declared=$(grep -oE '\b(for_[A-Za-z0-9_]+|__FF_[A-Za-z0-9_]+|cvt_[A-Za-z0-9_]+|[A-Z][A-Z0-9_]*QQ|SPORT_[A-Z0-9_]+)\s*\(' "$header" \
           | sed 's/[ (]//g' | sort -u)
if [ -z "$exported" ]; then echo "no export table found in $dll"; exit 1; fi
extra=$(comm -23 <(echo "$exported") <(echo "$declared") || true)
missing=$(comm -13 <(echo "$exported") <(echo "$declared") || true)
status=0
if [ -n "$extra" ]; then echo "exported but not declared:"; echo "$extra"; status=1; fi
if [ -n "$missing" ]; then echo "declared but not exported:"; echo "$missing"; status=1; fi
[ $status = 0 ] && echo "exports match the header ($(echo "$exported" | wc -l) entry points)"
exit $status
