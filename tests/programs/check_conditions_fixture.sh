#!/usr/bin/env bash
# The condition check reports exactly the fixture's lines marked "caught", each as file:line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixture=$here/conditions_fixture
status=0
report=$("$here/check_conditions.sh" "$fixture") || status=$?
if [ "$status" != 1 ]; then
    echo "the check should fail on the fixture (exit status $status):"
    echo "$report"
    exit 1
fi
expected=$(cd "$fixture" && grep -rn '// caught$' zizidi bridge | cut -d: -f1,2 | sort)
reported=$(echo "$report" | sed -n 's|^\([a-z]*/[^:]*:[0-9]*\):.*|\1|p' | sort)
if [ "$expected" != "$reported" ]; then
    echo "lines expected: $(echo $expected)"
    echo "lines reported: $(echo $reported)"
    echo "$report"
    exit 1
fi
echo "the check reports every bare form of the fixture and nothing else ($(echo "$expected" | wc -l) lines)"
