#!/bin/sh
# Fails when a sanitizer left a report in the given directory, and prints it.
# Sanitizer reports of engine processes started by the tests go there too, so a
# report fails the run even when the test that started the engine did not notice.
# Notes that are no reports (a refused allocation that a test asks for) are shown only.
set -eu
directory=$1
found=0
for report in "$directory"/report.*; do
  [ -e "$report" ] || continue
  if grep -qE "ERROR: |runtime error|WARNING: ThreadSanitizer" "$report"; then
    found=1
    echo "==== sanitizer report $report" >&2
    cat "$report" >&2
  else
    echo "note from a sanitizer ($report): $(head -c 300 "$report")" >&2
  fi
done
if [ "$found" -ne 0 ]; then
  echo "sanitizer reports found in $directory" >&2
  exit 1
fi
