#!/usr/bin/env bash
# clang-tidy (the checks of .clang-tidy) over the app's and the local platform's own sources, from the
# compile commands of a configured build folder (default build/asan; its generated headers must exist).
# Tests, test helpers, fuzz targets and benchmarks are left out. Any finding fails (exit status 1).
#   scripts/tidy.sh [build folder]      KUVARI_TIDY_JOBS=N sets the parallel runs (default: the cores)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
db="$build/compile_commands.json"
[[ -f $db ]] || { echo "tidy: $db não existe (configure o build primeiro)" >&2; exit 2; }

# The units to check: a unity source counts when every source it includes is the programs' own.
units=()
while read -r file; do
  case "$file" in
    */Unity/*) grep -qE '_test\.cpp"|/testing/|/fuzz/|/bench/' "$file" && continue ;;
    "$PWD/$build"/* | *_test.cpp | */testing/* | */fuzz/* | */bench/*) continue ;;
  esac
  units+=("^${file//./\\.}\$")  # run-clang-tidy takes regular expressions
done < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$db")
((${#units[@]})) || { echo "tidy: nenhuma fonte em $db" >&2; exit 2; }

# clang-tidy reads the GCC command lines: GCC-only warning flags are not errors, and the build's
# -Werror must not turn clang's own compiler warnings into findings (the compiler is GCC).
exec run-clang-tidy-19 -p "$build" -j "${KUVARI_TIDY_JOBS:-$(nproc)}" -quiet \
  -extra-arg=-Wno-unknown-warning-option -extra-arg=-Wno-error "${units[@]}"
