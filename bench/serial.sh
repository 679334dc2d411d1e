#!/bin/sh
# Serial transport benchmark: usb_print_raw of a 2 KB ticket to a pseudo-terminal.
# Usage: bench/serial.sh [runs]
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build/bench-serial"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKUVARI_BUILD_APP=OFF -DKUVARI_SANITIZE=OFF >/dev/null
ninja -C "$build" kuvari_serial_bench >/dev/null
"$build/bench/kuvari_serial_bench" "${1:-20}"
