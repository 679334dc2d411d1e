#!/usr/bin/env bash
# Builds the UI and the native programs incrementally.
#   scripts/build.sh           build/app: the app (kuvari-adm) and the local platform, for scripts/run.sh
#   scripts/build.sh --tests   build/asan: the app, the local platform and every native test, all under
#                              AddressSanitizer + UBSan; the end-to-end suites run against this build
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KUVARI_BUILD_JOBS:-$(nproc)}

# The UI is built only when one of its inputs changed: a rebuild rewrites ui/dist, which the app
# embeds, so an unneeded one costs the UI build, the embedding step and a relink.
ui_inputs_digest() {
  (cd ui && find . \( -path ./node_modules -o -path ./dist -o -name '*.tsbuildinfo' \) -prune -o -type f -print0 |
    LC_ALL=C sort -z | xargs -0 sha256sum && cat node_modules/.kuvari-lock 2>/dev/null) | sha256sum | cut -d' ' -f1
}
mkdir -p build
ui_stamp=build/ui-inputs.sha256
digest=$(ui_inputs_digest)
if [[ -f ui/dist/index.html && -f "$ui_stamp" && "$(cat "$ui_stamp")" == "$digest" ]]; then
  echo "== The UI is up to date"
else
  echo "== Building the UI"
  (cd ui && npx tsc -b && npx vite build --logLevel warn)
  echo "$digest" >"$ui_stamp"
fi

# Configured once; afterwards ninja re-runs CMake by itself when a CMakeLists.txt changes.
configure() {
  local dir=$1; shift
  [[ -f "$dir/build.ninja" ]] || cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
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
