#!/bin/sh
# Times 10^6 formatted (ES25.16) and list-directed WRITE and READ statements of one REAL(8)
# each, on a buffered file, with VORNMD (bench_sequential) and with the same loops compiled
# by gfortran -O2 on libgfortran (bench/fortran_peer/seq_rw.f90). Both run alternately,
# case by case, `rounds` times; the best time of each is kept. Then both programs' files are
# compared value for value, and a table of times and ratios is printed.
# Usage: bench/compare_gfortran.sh <build dir> [rounds]
set -eu

build=${1:?usage: compare_gfortran.sh <build dir> [rounds]}
rounds=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
bench="$build/bench/bench_sequential"
[ -x "$bench" ] || { echo "no $bench: build the bench_sequential target first" >&2; exit 1; }
command -v gfortran >/dev/null || { echo "gfortran is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/compare_gfortran.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/gfortran" "$work/vornmd"
gfortran -O2 -o "$work/seq_rw" "$here/fortran_peer/seq_rw.f90"

results="$work/times"
: >"$results"
# One VORNMD case: elapsed and processor seconds of one iteration (one OPEN, 10^6
# statements, CLOSE), from Google Benchmark's JSON report (times in milliseconds).
vornmd_case() {
    VORNMD_SEQ_DIR="$work/vornmd" "$bench" --benchmark_filter="^$1\$" \
        --benchmark_format=json 2>/dev/null |
        python3 -c 'import json,sys
r=json.load(sys.stdin)["benchmarks"][0]
if r.get("error_occurred"): sys.exit("bench_sequential: " + r.get("error_message", "failed"))
print(r["real_time"] / 1000.0, r["cpu_time"] / 1000.0)'
}

round=1
while [ "$round" -le "$rounds" ]; do
    for case in es_write es_read list_write list_read; do
        case $case in
            es_write) filter=BM_write/es25_16 ;;
            es_read) filter=BM_read/es25_16 ;;
            list_write) filter=BM_write/list ;;
            list_read) filter=BM_read/list ;;
        esac
        # Both programs' WRITE loops make a new file (see bench_sequential.cpp).
        case $case in
            es_write) rm -f "$work/gfortran/es.txt" ;;
            list_write) rm -f "$work/gfortran/list.txt" ;;
        esac
        set -- $("$work/seq_rw" "$case" "$work/gfortran")
        echo "$case gfortran $2 $3" >>"$results"
        set -- $(vornmd_case "$filter")
        echo "$case vornmd $1 $2" >>"$results"
    done
    round=$((round + 1))
done

python3 - "$results" "$work/gfortran" "$work/vornmd" <<'EOF'
import sys

results, gdir, vdir = sys.argv[1:4]
best = {}
for line in open(results):
    case, who, wall, cpu = line.split()
    key = (case, who)
    w, c = float(wall), float(cpu)
    old = best.get(key)
    best[key] = (min(old[0], w), min(old[1], c)) if old else (w, c)

def values(path):
    return [float(t.replace('D', 'E')) for t in open(path, 'rb').read().decode().split()]

def same_values(name, exact):
    g, v = values(f"{gdir}/{name}"), values(f"{vdir}/{name}")
    if len(g) != len(v):
        return f"differ ({len(g)} / {len(v)} values)"
    if exact:
        bad = sum(1 for a, b in zip(g, v) if a != b)
    else:  # VORNMD writes 15 significant digits of a REAL(8), libgfortran 17
        bad = sum(1 for a, b in zip(g, v) if abs(a - b) > 1e-14 * abs(a))
    return "same" if bad == 0 else f"{bad} differ"

def same_text(name):
    g = open(f"{gdir}/{name}", 'rb').read()
    v = open(f"{vdir}/{name}", 'rb').read().replace(b"\r\n", b"\n")
    return "same bytes" if g == v else "bytes differ"

data = {"es": f"{same_text('es.txt')}, values {same_values('es.txt', True)}",
        "list": f"values {same_values('list.txt', False)}"}
print("10^6 statements of one REAL(8) each, buffered file; best of the rounds, seconds")
print(f"{'case':<11} {'gfortran':>9} {'VORNMD':>9} {'ratio':>6}   {'gf cpu':>8} {'VN cpu':>8} {'ratio':>6}")
for case in ("es_write", "es_read", "list_write", "list_read"):
    gw, gc = best[(case, "gfortran")]
    vw, vc = best[(case, "vornmd")]
    print(f"{case:<11} {gw:9.4f} {vw:9.4f} {gw / vw:5.1f}x   {gc:8.4f} {vc:8.4f} {gc / vc:5.1f}x")
print(f"files: ES25.16 {data['es']}; list-directed {data['list']}")
EOF
