#!/usr/bin/env bash
# Builds io_cases.f90 twice (gfortran with libgfortran; vornmd-fortran with VORNMD), runs each
# case with both alternately in one scratch folder, checks that both produced the same data
# and prints a table of the best times of several runs and their ratio.
# Usage: run_bench.sh <build dir holding vornmd-fortran> [rounds]
set -euo pipefail
build=${1:?build directory}
rounds=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gfortran -O2 -o "$work/io_gfortran" "$here/io_cases.f90"
"$build/vornmd-fortran" -O2 -o "$work/io_vornmd" "$here/io_cases.f90"
mkdir -p "$work/gf" "$work/vn"

# case count; a READ case follows the WRITE case whose file it reads.
cases="es_write:200000 es_read:200000 f_write:200000 f_read:200000 list_write:200000
       list_read:200000 internal_write:500000 unf_write:200 unf_read:200"

field() { tr -d '\r' <"$2" | awk -v k="$1" '$1 == k {print $2}'; }
printf '| %-15s | %9s | %12s | %12s | %7s | %s\n' case count libgfortran VORNMD ratio data
printf '|-----------------|-----------|--------------|--------------|---------|------\n'
for entry in $cases; do
  name=${entry%%:*} count=${entry##*:}
  best_gf="" best_vn=""
  for ((r = 0; r < rounds; r++)); do
    for side in gf vn; do
      prog=$work/io_gfortran; [ $side = vn ] && prog=$work/io_vornmd
      # Every READ case reads the file that libgfortran wrote, so both read the same data.
      case $name in
        es_read|f_read|list_read) [ $side = vn ] && cp "$work/gf/${name%_read}_write.txt" "$work/vn/" ;;
      esac
      (cd "$work/$side" && "$prog" "$name" "$count" >"$work/$side.$name.out")
      t=$(field seconds "$work/$side.$name.out")
      if [ $side = gf ]; then best_gf=$(python3 -c "print(min(float('$t'), float('${best_gf:-1e9}')))")
      else best_vn=$(python3 -c "print(min(float('$t'), float('${best_vn:-1e9}')))"); fi
    done
  done
  # Same data: the checks agree, and the files written are equal (byte for byte for the
  # formatted files apart from the record ends, value for value for list-directed ones).
  data=same
  [ "$(field check "$work/gf.$name.out")" = "$(field check "$work/vn.$name.out")" ] || data=DIFFERENT
  case $name in
    # VORNMD ends its records with CR LF on every platform.
    es_write|f_write) cmp -s "$work/gf/$name.txt" <(tr -d '\r' <"$work/vn/$name.txt") || data=DIFFERENT ;;
    list_write) python3 - "$work/gf/$name.txt" "$work/vn/$name.txt" <<'PY' || data=DIFFERENT
import sys
a = [float(t) for t in open(sys.argv[1]).read().split()]
b = [float(t) for t in open(sys.argv[2]).read().split()]
# List-directed output is free to choose its digits: VORNMD writes 15 significant
# digits of a REAL(8), libgfortran 17, so the values agree to 15 digits.
ok = len(a) == len(b) and all(abs(x - y) <= 1e-14 * abs(x) for x, y in zip(a, b))
sys.exit(0 if ok else 1)
PY
    ;;
  esac
  ratio=$(python3 -c "print(f'{float(\"$best_gf\") / max(float(\"$best_vn\"), 1e-9):.1f}x')")
  printf '| %-15s | %9s | %10.4f s | %10.4f s | %7s | %s\n' "$name" "$count" "$best_gf" "$best_vn" "$ratio" "$data"
done
