#!/usr/bin/env bash
# Runs every test: native, UI units, end-to-end (platform, browser, desktop), all native code
# (tests, app, local platform) built once under AddressSanitizer + UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --tests

# clang-tidy needs only the build's compile commands and the processor time the tests leave idle
# (the end-to-end suites mostly wait): it runs beside them at the lowest priority and is waited for
# at the end, where a finding fails the run.
echo "== clang-tidy: in the background, its result at the end"
tidy_log=build/tidy.log
tidy_start=$SECONDS
(
  rc=0
  nice -n 19 scripts/tidy.sh >"$tidy_log" 2>&1 || rc=$?
  echo $((SECONDS - tidy_start)) >"$tidy_log.seconds"
  exit $rc
) &
tidy_pid=$!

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

echo "== clang-tidy"
waited=$SECONDS
if wait "$tidy_pid"; then
  echo "no findings ($(cat "$tidy_log.seconds") s beside the tests, $((SECONDS - waited)) s waited for at the end)"
else
  grep -v -e '^\[ *[0-9]*/[0-9]*\]' -e 'warnings generated\.$' -e '^$' "$tidy_log" || true  # the findings only
  status=1
fi

if ((status)); then echo "== Some tests failed"; else echo "== All tests passed"; fi
exit $status
