#!/usr/bin/env bash
# Stream files in both directions: one program, built with plain gfortran and for VORNMD,
# writes its files with each; the unformatted files must be the same bytes, the formatted
# ones the same text (VORNMD ends its records with CR LF), and each build must read back
# what the other wrote, as the expected output says.
set -uo pipefail
plain=$1 bridged=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/plain" "$work/bridged"
fail=0
check() {  # check <what> <expected file> <actual file>
  if ! diff -u --label "expected $1" --label "actual $1" "$2" "$3"; then fail=1; fi
}
(cd "$work/plain" && "$plain" write) || { echo "gfortran build: write failed"; exit 1; }
(cd "$work/bridged" && "$bridged" write) || { echo "VORNMD build: write failed"; exit 1; }
if ! cmp "$work/plain/data.bin" "$work/bridged/data.bin"; then
  echo "the unformatted stream files differ"
  fail=1
fi
check "text.txt without CR" "$work/plain/text.txt" <(tr -d '\r' <"$work/bridged/text.txt")
# Each build reads the files the other wrote (VORNMD's own output lines end in CR LF).
(cd "$work/plain" && "$bridged" read && "$bridged" read-text) | tr -d '\r' >"$work/bridged.out"
(cd "$work/bridged" && "$plain" read && "$plain" read-text) >"$work/plain.out"
check "VORNMD reading gfortran's files" "$expected" "$work/bridged.out"
check "gfortran reading VORNMD's files" "$expected" "$work/plain.out"
exit $fail
