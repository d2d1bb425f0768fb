#!/bin/sh
# Fails when a sanitizer left a report in the given directory; prints every report.
# Sanitizer reports of engine processes started by the tests go there too, so a
# report fails the run even when the test that started the engine did not notice.
set -eu
directory=$1
found=0
for report in "$directory"/report.*; do
  [ -e "$report" ] || continue
  found=1
  echo "==== sanitizer report $report" >&2
  cat "$report" >&2
done
if [ "$found" -ne 0 ]; then
  echo "sanitizer reports found in $directory" >&2
  exit 1
fi
