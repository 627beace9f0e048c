#!/usr/bin/env bash
# Runs a Windows program under Wine: wine_run.sh <wine> <program> [arguments].
# Wine's own process now and then dies of SIGSEGV (status 139) as a program ends: about one
# run in a hundred on a loaded machine, with builds of the library old and new. A fault of the
# program itself never ends that way (Wine makes it an exception, which the library reports
# and ends with its own status), so such a run is made once more; a second crash still fails.
wine=$1
shift
"$wine" "$@"
status=$?
if [ "$status" = 139 ]; then
  echo "wine_run.sh: Wine's process ended with SIGSEGV; running the program again" >&2
  "$wine" "$@"
  status=$?
fi
exit "$status"
