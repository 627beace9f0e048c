#!/usr/bin/env bash
# Runs one Fortran test program in a scratch folder and compares its standard output,
# standard error and exit status (and result.txt, when expected) with the expected texts.
# The scratch folder's path is shown as <dir> in the compared texts. A diagnostic is
# compared without its traceback, whose program counters differ from run to run.
set -uo pipefail
export FOR_DISABLE_STACK_TRACE=1
program=$1 expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=/dev/null
[ -f "$expected.in" ] && input="$expected.in"
(cd "$work" && "$program" <"$input" >"$work/.stdout" 2>"$work/.stderr")
status=$?
fail=0
compare() {  # compare <what> <actual file> <expected file>
  if ! diff -u --label "expected $1" --label "actual $1" "$3" <(sed "s|$work|<dir>|g" "$2"); then
    fail=1
  fi
}
compare stdout "$work/.stdout" "$expected.out"
if [ -f "$expected.err" ]; then compare stderr "$work/.stderr" "$expected.err"
else compare stderr "$work/.stderr" /dev/null; fi
want_status=0
[ -f "$expected.status" ] && want_status=$(cat "$expected.status")
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"
  fail=1
fi
if [ -f "$expected.file" ]; then compare result.txt "$work/result.txt" "$expected.file"; fi
exit $fail
