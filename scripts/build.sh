#!/usr/bin/env bash
# Builds the UI and the native programs incrementally.
#   scripts/build.sh           build/app: the app (kuvari-adm) and the local platform, for scripts/run.sh
#   scripts/build.sh --tests   build/asan: the app, the local platform and every native test, all under
#                              AddressSanitizer + UBSan; the end-to-end suites run against this build
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KUVARI_BUILD_JOBS:-$(nproc)}

echo "== Building the UI"
(cd ui && npx tsc -b && npx vite build --logLevel warn)

configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

if [[ "${1:-}" == "--tests" ]]; then
  echo "== Building the app, the local platform and the native tests (sanitizers)"
  configure build/asan -DCMAKE_BUILD_TYPE=Debug -DKUVARI_SANITIZE=ON -DKUVARI_BUILD_APP=ON -DKUVARI_BUILD_TESTS=ON
  ninja -C build/asan -j "$jobs"
else
  echo "== Building the app and the local platform"
  configure build/app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUVARI_BUILD_TESTS=OFF
  ninja -C build/app -j "$jobs"
fi
