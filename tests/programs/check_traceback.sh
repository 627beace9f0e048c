#!/usr/bin/env bash
# Runs a program that ends with a traceback and checks what it shows: the header line, and
# for every line of its source marked "traceback N: routine" (N the traceback's number in
# the output, several allowed) a frame of traceback N with that routine, line number and
# source file. The program counter column is not compared. Then the same program with
# FOR_DISABLE_STACK_TRACE shows no traceback, and in the verbose form the dump headings.
#   check_traceback.sh <program> <source> <exit status> [text standard output must hold]
# RUNNER in the environment, when set, is the command that runs the program (Wine).
set -uo pipefail
program=$1 source=$2 want_status=$3 want_out=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
header='Image              PC        Routine            Line        Source             '

run() {  # run <name> [VAR=value...]: the program's outputs in $work/<name>.out/.err/.status
  local name=$1
  shift
  (cd "$work" && env -u FOR_DISABLE_STACK_TRACE -u FOR_ENABLE_VERBOSE_STACK_TRACE \
     -u FOR_FULL_SRC_FILE_SPEC -u FOR_DIAGNOSTIC_LOG_FILE -u FORT0 \
     -u FOR_DISABLE_DIAGNOSTIC_DISPLAY "$@" ${RUNNER:-} "$program" </dev/null >"$name.out" 2>"$name.err")
  echo $? >"$work/$name.status"
}

run short
if [ "$(cat "$work/short.status")" != "$want_status" ]; then
  echo "exit status $(cat "$work/short.status"), expected $want_status"
  fail=1
fi
if [ -n "$want_out" ] && ! grep -qF -- "$want_out" "$work/short.out"; then
  echo "standard output lacks: $want_out"
  fail=1
fi
grep -qxF -- "$header" "$work/short.err" || { echo "no header line"; fail=1; }

# The frames as "traceback routine line source" records.
awk -v header="$header" '
  $0 == header { n++; next }
  n > 0 && NF >= 5 { print n, $3, $4, $5 }
' "$work/short.err" >"$work/frames"
file=$(basename "$source")
marks=$(grep -n 'traceback [0-9][0-9 ]*:' "$source" |
        sed -E 's/^([0-9]+):.*traceback ([0-9 ]+): *([A-Za-z_][A-Za-z0-9_]*).*/\1 \3 \2/')
[ -n "$marks" ] || { echo "no marks in $source"; fail=1; }
while read -r line routine numbers; do
  for n in $numbers; do
    if ! grep -qxF -- "$n $routine $line $file" "$work/frames"; then
      echo "traceback $n shows no frame of $routine at $file:$line"
      fail=1
    fi
  done
done <<<"$marks"

run disabled FOR_DISABLE_STACK_TRACE=yes
if grep -qF -- "$header" "$work/disabled.err"; then
  echo "a traceback with FOR_DISABLE_STACK_TRACE"
  fail=1
fi
grep -q 'zizidi' "$work/disabled.err" || { echo "no diagnostic with FOR_DISABLE_STACK_TRACE"; fail=1; }

run verbose FOR_ENABLE_VERBOSE_STACK_TRACE=yes
for heading in 'Traceback symbolic or hex stack dump follows:' \
               '--------- Frame # 1 ---------------------------------------' \
               'Info from StackFrame is:'; do
  grep -qxF -- "$heading" "$work/verbose.err" || { echo "verbose form lacks: $heading"; fail=1; }
done
first=$(echo "$marks" | head -1)
set -- $first
grep -qxF -- "Routine name:  $2" "$work/verbose.err" || { echo "verbose form lacks routine $2"; fail=1; }
grep -qxF -- "Line number:   $1" "$work/verbose.err" || { echo "verbose form lacks line $1"; fail=1; }

if [ $fail != 0 ]; then
  echo "--- standard error of the short form:"
  cat "$work/short.err"
fi
exit $fail
