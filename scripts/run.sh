#!/usr/bin/env bash
# Runs Kuvari Adm against the local platform with demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --run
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
  echo "== Iniciando a plataforma local em http://127.0.0.1:$port (dados de demonstração)"
  "$platform" --port "$port" --data-dir "$platform_dir" --ui-dir ui/dist --demo &
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
  done
else
  echo "== A plataforma local não foi compilada: o aplicativo abre sem servidor."
fi

if [[ -z "${DISPLAY:-}" ]]; then
  echo "== Sem tela: abrindo uma virtual (Xvfb :77). Captura: DISPLAY=:77 import -window root tela.png"
  Xvfb :77 -screen 0 1440x900x24 >/dev/null 2>&1 &
  export DISPLAY=:77
  sleep 1
fi
echo "== Abrindo o Kuvari Adm (entre com demo@kuvari.local / kuvari-demo)"
build/app/shell/kuvari-adm "${app_args[@]}"
