#!/usr/bin/env bash
# A whole update of the in-process simulated drum, with the real time
# constants, under valgrind's memcheck: no invalid access, no use of an unset
# value, no leak.
set -uo pipefail
program=$1
suppressions="$(dirname "$0")/valgrind.supp"
output=$(valgrind --quiet --error-exitcode=99 --suppressions="$suppressions" \
  --track-origins=yes --leak-check=full \
  --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
  "$program" --simulate --trace /dev/null 2>&1)
status=$?
echo "$output" | tail -n 40
if [ "$status" -ne 0 ]; then
  echo "drovik-update under valgrind ended with status $status"
  exit 1
fi
grep -q "^Updated the drum from .*, verified\.$" <<< "$output"
