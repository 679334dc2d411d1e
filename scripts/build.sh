#!/usr/bin/env bash
# Builds the UI and the native programs incrementally.
#   scripts/build.sh           build/app: only the app (kuvari-adm) and the local platform, for scripts/run.sh
#   scripts/build.sh --tests   build/asan: the app, the local platform and every native test, all under
#                              AddressSanitizer + UBSan; the end-to-end suites run against this build
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KUVARI_BUILD_JOBS:-$(nproc)}

# The UI is built only when one of its inputs changed: a rebuild rewrites ui/dist, which the app
# embeds, so an unneeded one costs the UI build, the embedding step and a relink.
ui_inputs_digest() {
  (cd ui && find . \( -path ./node_modules -o -path ./dist -o -name '*.tsbuildinfo' \) -prune -o -type f -print0 |
    LC_ALL=C sort -z | xargs -0 sha256sum && { cat node_modules/.kuvari-lock 2>/dev/null || true; }) | sha256sum | cut -d' ' -f1
}
mkdir -p build
ui_stamp=build/ui-inputs.sha256
digest=$(ui_inputs_digest)
if [[ -f ui/dist/index.html && -f "$ui_stamp" && "$(cat "$ui_stamp")" == "$digest" ]]; then
  echo "== A interface já está pronta"
else
  echo "== Construindo a interface (cerca de um minuto)"
  (cd ui && npx tsc -b && npx vite build --logLevel error)
  echo "$digest" >"$ui_stamp"
fi

# Configured once; afterwards ninja re-runs CMake by itself when a CMakeLists.txt changes.
configure() {
  local dir=$1; shift
  [[ -f "$dir/build.ninja" ]] || cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

# Ninja's step lines become one progress figure ("Compilando o aplicativo: 57/120"), redrawn in
# place on a terminal and printed every tenth otherwise; everything else (errors, warnings) passes.
compile() {
  local label=$1; shift
  NINJA_STATUS="[%f/%t] " ninja "$@" | awk -v label="$label" -v tty="$([[ -t 1 ]] && echo 1 || echo 0)" '
    match($0, /^\[[0-9]+\/[0-9]+\] /) {
      split(substr($0, 2, RLENGTH - 3), step, "/")
      tenth = int(10 * step[1] / step[2])
      if (tty) { printf "\r%s: %d/%d", label, step[1], step[2]; fflush(); shown = 1 }
      else if (tenth != last) { printf "%s: %d/%d\n", label, step[1], step[2]; fflush(); last = tenth }
      next
    }
    /^ninja: (no work to do|Entering directory)/ { next }
    { if (shown) { printf "\n"; shown = 0 } print; fflush() }
    END { if (shown) printf "\n" }'
}

if [[ "${1:-}" == "--tests" ]]; then
  echo "== Compilando o aplicativo, a plataforma local e os testes nativos (com sanitizadores)"
  configure build/asan -DCMAKE_BUILD_TYPE=Debug -DKUVARI_SANITIZE=ON -DKUVARI_BUILD_APP=ON -DKUVARI_BUILD_TESTS=ON
  compile "Compilando os testes" -C build/asan -j "$jobs"
else
  echo "== Compilando o aplicativo e a plataforma local (na primeira vez, alguns minutos)"
  configure build/app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUVARI_BUILD_TESTS=OFF
  compile "Compilando o aplicativo" -C build/app -j "$jobs" shell/kuvari-adm local-platform/kuvari-local-platform
fi
