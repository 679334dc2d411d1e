#!/usr/bin/env bash
# Builds the UI and the native programs incrementally.
#   build/app   the app (kuvari-adm, automation allowed) and the local platform
#   build/asan  every native test, with AddressSanitizer and UBSan (with --tests)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== Building the UI"
(cd ui && npx tsc -b && npx vite build --logLevel warn)

configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

echo "== Building the app and the local platform"
configure build/app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUVARI_BUILD_TESTS=OFF
ninja -C build/app -j "$jobs"

if [[ "${1:-}" == "--tests" ]]; then
  echo "== Building the native tests (sanitizers)"
  configure build/asan -DCMAKE_BUILD_TYPE=Debug -DKUVARI_SANITIZE=ON -DKUVARI_BUILD_APP=OFF
  ninja -C build/asan -j "$jobs"
fi
