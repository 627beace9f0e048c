#!/usr/bin/env bash
# Speed of vornmd-data convert beside cp: a file of about 1 GB of big-endian REAL(8) records in
# the VARIABLE layout converted to native values, timed in the same run as a cp of the same
# file (both read from the page cache, both write to the same folder).
# Usage: bench/vornmd_data_convert.sh [path/to/vornmd-data] [record bytes] [folder]
set -euo pipefail
tool=${1:-build/default/tools/vornmd-data/vornmd-data}
record=${2:-1048576}
work=$(mktemp -d "${3:-${TMPDIR:-/tmp}}/vornmd-data-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mib=1024

head -c $((mib << 20)) /dev/urandom > "$work/raw.bin"
"$tool" convert "$work/raw.bin" "$work/big.dat" --from-layout stream --from-recl "$record" \
        --to-convert big-endian --as '*R8' --quiet
rm "$work/raw.bin"
size=$(stat -c %s "$work/big.dat")
cat "$work/big.dat" > /dev/null  # into the page cache
sync  # the generated file's dirty pages written out, so no round pays for them

# Wall-clock seconds, then processor seconds (user and system): on a busy machine the wall
# clock follows the load, the processor time what each command did.
TIMEFORMAT='%R %U %S'
timed() { { time "$@" >/dev/null 2>&1; } 2>&1; }
copy() { timed cp "$work/big.dat" "$work/copy.dat"; }
convert() { timed "$tool" convert "$work/big.dat" "$work/native.dat" --from-convert big-endian --as '*R8' --quiet; }
# Round 0 warms up (the first new files of a run pay for freeing the page cache), unshown;
# the order of the two alternates, so neither always finds the memory the other freed.
for round in 0 1 2 3 4; do
  if [ $((round % 2)) = 1 ]; then
    read -r cp_s cp_u cp_k < <(copy); read -r conv_s conv_u conv_k < <(convert)
  else
    read -r conv_s conv_u conv_k < <(convert); read -r cp_s cp_u cp_k < <(copy)
  fi
  [ -s "$work/native.dat" ] || { echo "the conversion failed" >&2; exit 1; }
  rm -f "$work/copy.dat" "$work/native.dat"
  sync
  [ "$round" = 0 ] && continue
  cp_cpu=$(echo "$cp_u + $cp_k" | bc -l); conv_cpu=$(echo "$conv_u + $conv_k" | bc -l)
  printf 'round %d: %d bytes in records of %d: cp %.3f s (%.0f MB/s, %.3f s processor), convert %.3f s (%.0f MB/s, %.3f s processor); convert/cp speed %.2f by the clock, %.2f by processor time\n' \
    "$round" "$size" "$record" "$cp_s" "$(echo "$size / $cp_s / 1000000" | bc -l)" "$cp_cpu" \
    "$conv_s" "$(echo "$size / $conv_s / 1000000" | bc -l)" "$conv_cpu" \
    "$(echo "$cp_s / $conv_s" | bc -l)" "$(echo "$cp_cpu / $conv_cpu" | bc -l)"
done
