#!/usr/bin/env bash
# Every condition of the library and the bridge is written by its name (cond::x,
# error_number::x from zizidi/diag/conditions.def). Lists each bare condition number left in
# zizidi/ and bridge/ as file:line and fails when there is one. A line that holds such a
# literal which is no condition (a system exception code) ends with "// not a condition".
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

hex='[0-9A-Fa-f]'
nonzero_low="([1-9A-Fa-f]$hex{3}|0[1-9A-Fa-f]$hex{2}|00[1-9A-Fa-f]$hex|000[1-9A-Fa-f])"
forms=(
    # A computed number is fine (severe_condition(base + index)); a literal one is not.
    'severe_condition\([[:space:]]*[0-9]'
    'make_condition\([[:space:]]*[0-9]'
    'make_condition\([^,()]*(\([^()]*\))?[^,()]*,[[:space:]]*[0-9]'
    # An 8-digit literal with a severity in its top two bits and an error number in its low 16.
    "(^|[^0-9A-Za-z_])0[xX][048Cc]000'?$nonzero_low[uUlL]*([^0-9A-Za-z_']|\$)"
    # Numbers handed where a condition or its number goes.
    'condition_number\([^()]*(\([^()]*\))?[^()]*\)[[:space:]]*[!=<>]=?[[:space:]]*[0-9]'
    'open_error\([^,]*,([^,]*,)?[[:space:]]*[0-9]'
    '(for__signal|for__error_before_unit)\([[:space:]]*[0-9]'
    'for__io_error\([^,]*,([^,]*,)?[[:space:]]*[0-9]'
)
pattern=$(IFS='|'; echo "${forms[*]}")

files=$(find zizidi bridge -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \
             -o -name '*.c' -o -name '*.def' \) ! -path zizidi/diag/conditions.def | sort)
# Comments are left out (they may quote a value); marked lines are skipped.
found=$(awk '
    /\/\/ not a condition/ { next }
    {
        code = $0
        gsub(/\/\*([^*]|\*[^\/])*\*\//, "", code)
        sub(/\/\/.*/, "", code)
        print FILENAME ":" FNR ": " code
    }' $files | grep -E "$pattern" || true)

if [ -n "$found" ]; then
    echo "bare condition numbers (write them as cond:: or error_number:: names):"
    echo "$found"
    exit 1
fi
echo "every condition in zizidi/ and bridge/ is written by its name ($(echo "$files" | wc -l) files)"
