#!/bin/sh
# CUPS transport benchmark: cups_print_raw of a 2 KB ticket through the lp road
# to a private cupsd, beside lp alone run from the shell on the same file, and
# through the USB road to an emulated printer (under umockdev-wrapper).
# Usage: bench/cups.sh [runs]
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build/bench-cups"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKUVARI_BUILD_APP=OFF -DKUVARI_SANITIZE=OFF >/dev/null
ninja -C "$build" kuvari_cups_bench >/dev/null
umockdev-wrapper "$build/bench/kuvari_cups_bench" "${1:-20}"
