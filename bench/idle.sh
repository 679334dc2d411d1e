#!/usr/bin/env bash
# Idle cost of the app on the board with nothing happening: share of one core per process and in total.
# Usage: bench/idle.sh [minutes=10] [settle seconds=30]
# Uses $KUVARI_BUILD_DIR (default build/app: app and local platform); builds nothing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export KUVARI_BUILD_DIR="${KUVARI_BUILD_DIR:-$here/../build/app}"
[[ -x "$KUVARI_BUILD_DIR/shell/kuvari-adm" ]] || { echo "build the app first: scripts/build.sh" >&2; exit 1; }
command -v WebKitWebDriver >/dev/null || { echo "WebKitWebDriver is missing: run scripts/install-deps.sh" >&2; exit 1; }
cd "$here/../e2e"
exec node "$here/idle.mjs" "$@"
