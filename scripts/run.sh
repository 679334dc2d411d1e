#!/usr/bin/env bash
# Runs Kuvari Adm against the local platform with demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
platform_dir="$data_home/kuvari-local-platform"
port=${KUVARI_PLATFORM_PORT:-8787}
mkdir -p "$platform_dir"

cleanup() { kill $(jobs -p) 2>/dev/null || true; }
trap cleanup EXIT

platform=build/app/local-platform/kuvari-local-platform
app_args=()
if [[ -x "$platform" ]]; then
  # The app then asks the platform for everything, postal codes included: no internet needed.
  app_args=(--platform-url "http://127.0.0.1:$port")
  "$platform" --port "$port" --data-dir "$platform_dir" --ui-dir ui/dist --demo &
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
  done
else
  echo "The local platform is not built; the app starts without a backend."
fi

if [[ -z "${DISPLAY:-}" ]]; then
  echo "No display found: starting a virtual one (Xvfb :77). Screenshots: DISPLAY=:77 import -window root shot.png"
  Xvfb :77 -screen 0 1440x900x24 >/dev/null 2>&1 &
  export DISPLAY=:77
  sleep 1
fi
build/app/shell/kuvari-adm "${app_args[@]}"
