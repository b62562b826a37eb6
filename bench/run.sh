#!/usr/bin/env bash
# Runs every benchmark that the build made (executables named bench_* under BUILD/bench), prints
# their figures, and at the end one line per benchmark with its verdict.
set -uo pipefail
build=${1:-build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
summary=()
for b in $(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort); do
  name=$(basename "$b")
  echo "== $name"
  start=$(date +%s)
  if "$b"; then
    verdict="met"
  else
    verdict="MISSED or failed"
    status=1
  fi
  summary+=("$(printf '%-30s %-17s (%ds)' "$name" "$verdict" $(( $(date +%s) - start )))")
done
echo
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $status
