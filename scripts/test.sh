#!/usr/bin/env bash
# Runs every test: native, UI units, end-to-end (platform, browser, desktop), all native code
# (tests, app, local platform) built once under AddressSanitizer + UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --tests

status=0
echo "== Native tests"
ctest --test-dir build/asan --output-on-failure -j "$(nproc)" || status=1

echo "== Lint (UI and C++ formatting)"
(cd ui && npx eslint . && npx prettier --check . --log-level warn) || status=1
scripts/check-format.sh || status=1

echo "== UI tests"
(cd ui && npx vitest run) || status=1

# Stacks with every UBSan report (the app also sets this itself: shell/webview/sanitizer_defaults.cpp).
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export KUVARI_BUILD_DIR="$PWD/build/asan" KUVARI_UI_DIST="$PWD/ui/dist"
for suite in platform browser desktop; do
  if compgen -G "e2e/$suite/*.test.mjs" >/dev/null; then
    echo "== End-to-end: $suite"
    (cd e2e && node --test --test-concurrency=1 --test-timeout=300000 "$suite/") || status=1
  fi
done

if ((status)); then echo "== Some tests failed"; else echo "== All tests passed"; fi
exit $status
