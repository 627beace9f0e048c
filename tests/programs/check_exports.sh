#!/usr/bin/env bash
# The shared library exports exactly the entry points that the public headers declare.
set -euo pipefail
lib=$1 cc=$2 include=$3
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' | sed 's/@.*//' | sort -u)
declared=$("$(dirname "$0")/declared_exports.sh" "$cc" "$include")
extra=$(comm -23 <(echo "$exported") <(echo "$declared") | grep -v -E '^(_init|_fini|_edata|_end|__bss_start)$' || true)
missing=$(comm -13 <(echo "$exported") <(echo "$declared") || true)
status=0
if [ -n "$extra" ]; then echo "exported but not declared:"; echo "$extra"; status=1; fi
if [ -n "$missing" ]; then echo "declared but not exported:"; echo "$missing"; status=1; fi
[ $status = 0 ] && echo "exports match the header ($(echo "$exported" | wc -l) entry points)"
exit $status
