#!/usr/bin/env bash
# A longer fuzzing run, one target after another at low priority, each growing its own working corpus
# (build/fuzz/corpus/<target>, seeded from fuzz/corpus/<target>). Prints executions and coverage per target.
#   scripts/fuzz-long.sh [--minutes N] [target...]    (default: 10 minutes per target, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh

minutes=10
if [[ "${1:-}" == "--minutes" ]]; then minutes=$2; shift 2; fi
targets=("$@")
((${#targets[@]})) || targets=("${FUZZ_TARGETS[@]}")

fuzz_build "${targets[@]}"
summary=()
status=0
for target in "${targets[@]}"; do
  work="$FUZZ_BUILD/corpus/$target"
  log="$FUZZ_BUILD/$target-long.log"
  mkdir -p "$work"
  echo "== Fuzzing $target for $minutes min (log: $log)"
  result=ok
  FUZZ_NICENESS=10 fuzz_run "$target" "$work" -max_total_time=$((minutes * 60)) >"$log" 2>&1 ||
    { result=FAULT; status=1; }
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  last=$(grep -E '^#[0-9]+ ' "$log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  summary+=("$(printf '%-18s %-6s %12s %8s %8s %8s %8s' "$target" "$result" "${runs:-?}" "${speed:-?}" \
    "${cov:-?}" "${ft:-?}" "${corp:-?}")")
  [[ $result == ok ]] || tail -n 40 "$log"
done
printf '\n%-18s %-6s %12s %8s %8s %8s %8s\n' target result executions exec/s cov features corpus
printf '%s\n' "${summary[@]}"
exit $status
