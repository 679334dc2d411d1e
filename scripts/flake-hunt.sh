#!/usr/bin/env bash
# Hunts flaky tests: runs the native suite N times (ctest --repeat until-fail:N) and each end-to-end suite N
# times while `stress` keeps every core busy, then prints each failure with its log. Nothing is retried.
#   scripts/flake-hunt.sh [N] [suite...]    (default: 5 runs; suites: native platform browser desktop)
# Logs stay in build/flake-hunt/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
shift || true
suites=("$@")
((${#suites[@]})) || suites=(native platform browser desktop)

scripts/install-deps.sh
scripts/build.sh --tests
logs=build/flake-hunt
rm -rf "$logs" && mkdir -p "$logs"

stress --cpu "$(nproc)" >/dev/null 2>&1 &
stress_pid=$!
trap 'kill "$stress_pid" 2>/dev/null; wait "$stress_pid" 2>/dev/null || true' EXIT

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export KUVARI_BUILD_DIR="$PWD/build/asan" KUVARI_UI_DIST="$PWD/ui/dist"
failures=()
for suite in "${suites[@]}"; do
  if [[ $suite == native ]]; then
    echo "== native: $runs runs of every case"
    log="$logs/native.log"
    # One case per process: a failure in any of the N runs fails the case and keeps its output.
    if ! ctest --test-dir build/asan --repeat "until-fail:$runs" -j "$(nproc)" --output-on-failure >"$log" 2>&1; then
      failures+=("native: $(grep -cE '\*\*\*Failed|\(Failed\)|Exception|Timeout' "$log" || true) failing cases ($log)")
      sed -n '/The following tests FAILED/,$p' "$log"
    fi
    continue
  fi
  for ((i = 1; i <= runs; i++)); do
    echo "== $suite: run $i of $runs"
    log="$logs/$suite-$i.log"
    if ! (cd e2e && node --test --test-concurrency=1 --test-timeout=300000 "$suite/") >"$log" 2>&1; then
      failures+=("$suite run $i ($log)")
      # The failing cases with their reasons, then the end of the run.
      grep -nE '^\s*(not ok|✖)' "$log" | head -n 20 || true
      sed -n '/failing tests:/,$p' "$log" | head -n 200
    fi
  done
done

echo
if ((${#failures[@]})); then
  echo "== Flaky or failing under load:"
  printf '  %s\n' "${failures[@]}"
  exit 1
fi
echo "== No failure in $runs runs of: ${suites[*]}"
