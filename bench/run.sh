#!/usr/bin/env bash
# Runs every benchmark that the build made (executables named bench_* under BUILD/bench).
set -uo pipefail
build=${1:-build}
status=0
for b in $(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort); do
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
