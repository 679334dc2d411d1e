#!/usr/bin/env bash
# Builds the release app into build/release and makes its .deb there with
# cpack; prints the package's path. Install it with apt-get install ./<path>.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KUVARI_BUILD_JOBS:-$(nproc)}
scripts/install-deps.sh
(cd ui && npx tsc -b && npx vite build --logLevel warn)
# Warnings are errors in development and CI, not when a user builds the package.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKUVARI_BUILD_TESTS=OFF -DKUVARI_WERROR=OFF >/dev/null
# Only the app: cpack installs nothing else, and the local platform is not packaged.
ninja -C build/release -j "$jobs" kuvari-adm
(cd build/release && cpack >/dev/null)
ls "$PWD"/build/release/kuvari-adm_*.deb
