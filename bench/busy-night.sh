#!/usr/bin/env bash
# A busy night: GET orders of 600 orders under 20 clients, and the board's poll, heap and filters in Chromium.
# Uses $KUVARI_BUILD_DIR/local-platform/kuvari-local-platform (default build/app) and ui/dist; builds nothing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export KUVARI_BUILD_DIR="${KUVARI_BUILD_DIR:-$here/../build/app}"
export KUVARI_UI_DIST="${KUVARI_UI_DIST:-$here/../ui/dist}"
command -v wrk >/dev/null || { echo "wrk is missing: run scripts/install-deps.sh" >&2; exit 1; }
cd "$here/../e2e"
exec node "$here/busy-night.mjs"
