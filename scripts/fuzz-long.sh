#!/usr/bin/env bash
# A longer fuzzing run, one target after another at the lowest priority, each growing its own working corpus
# (build/fuzz/corpus/<target>, seeded from fuzz/corpus/<target>). Prints executions and coverage per target
# and adds one line per run to build/fuzz/runs.tsv, whose sums per target are printed at the end.
#   scripts/fuzz-long.sh [--minutes N | --runs N] [target...]   (default: 10 minutes per target, every target)
# FUZZ_NO_BUILD=1 runs the targets already in build/fuzz (while it is being rebuilt for others).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh

limit=(-max_total_time=600)
case "${1:-}" in
  --minutes) limit=(-max_total_time=$(($2 * 60))); shift 2 ;;
  --runs) limit=(-runs="$2"); shift 2 ;;
esac
targets=("$@")
((${#targets[@]})) || targets=("${FUZZ_TARGETS[@]}")

[[ -n "${FUZZ_NO_BUILD:-}" ]] || fuzz_build "${targets[@]}"
ledger="$FUZZ_BUILD/runs.tsv"
summary=()
status=0
for target in "${targets[@]}"; do
  work="$FUZZ_BUILD/corpus/$target"
  log="$FUZZ_BUILD/$target-long.log"
  mkdir -p "$work"
  echo "== Fuzzing $target (${limit[*]}, log: $log)"
  result=ok
  fuzz_run "$target" "$work" "${limit[@]}" >"$log" 2>&1 || { result=FAULT; status=1; }
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  last=$(grep -E '^#[0-9]+[[:space:]]' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$target" "$result" "${runs:-0}" "${speed:-0}" \
    "${cov:-?}" "${ft:-?}" "${corp:-?}" >>"$ledger"
  summary+=("$(printf '%-22s %-6s %12s %8s %8s %8s %8s' "$target" "$result" "${runs:-?}" "${speed:-?}" \
    "${cov:-?}" "${ft:-?}" "${corp:-?}")")
  [[ $result == ok ]] || tail -n 40 "$log"
done
printf '\n%-22s %-6s %12s %8s %8s %8s %8s\n' target result executions exec/s cov features corpus
printf '%s\n' "${summary[@]}"
echo
echo "All runs so far ($ledger):"
awk -F'\t' '{ runs[$2] += $4; n[$2]++ } END { for (t in runs) printf "%-22s %14d executions in %d runs\n", t, runs[t], n[t] }' \
  "$ledger" | sort
exit $status
