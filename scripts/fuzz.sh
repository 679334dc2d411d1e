#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ in build/fuzz and runs each one briefly on its saved corpus.
#   scripts/fuzz.sh [--seconds N] [target...]    (default: 5 seconds per target, every target)
# New inputs go to a temporary folder: the saved corpus changes only by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh

seconds=5
if [[ "${1:-}" == "--seconds" ]]; then seconds=$2; shift 2; fi
targets=("$@")
((${#targets[@]})) || targets=("${FUZZ_TARGETS[@]}")

fuzz_build "${targets[@]}"
status=0
for target in "${targets[@]}"; do
  scratch=$(mktemp -d)
  echo "== Fuzzing $target for ${seconds}s on fuzz/corpus/$target"
  if ! fuzz_run "$target" "$scratch" -max_total_time="$seconds" >"$scratch.log" 2>&1; then
    tail -n 60 "$scratch.log"
    echo "== $target found a fault; the input is under build/fuzz/crashes/"
    status=1
  else
    grep -E '^#[0-9]+ +DONE|^Done ' "$scratch.log" || true
  fi
  rm -rf "$scratch" "$scratch.log"
done
exit $status
