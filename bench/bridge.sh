#!/bin/sh
# Bridge benchmark: the decoding of a 2 KB ticket's usb_print_raw call (native,
# release build) and the page's round trip of a cheap command in the real app.
# Usage: bench/bridge.sh   (run scripts/build.sh first for the app)
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build/bench-bridge"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKUVARI_BUILD_APP=OFF -DKUVARI_SANITIZE=OFF \
  -DKUVARI_BUILD_TESTS=ON >/dev/null
ninja -C "$build" kuvari_bridge_decode_bench >/dev/null
"$build/bench/kuvari_bridge_decode_bench" 2000
KUVARI_BUILD_DIR="${KUVARI_BUILD_DIR:-$repo/build/app}" node "$repo/bench/bridge.mjs"
