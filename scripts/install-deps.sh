#!/usr/bin/env bash
# Installs what building, running and testing need on a fresh Debian 12 machine
# (as root): the Debian packages listed in scripts/apt-packages.txt and the npm
# packages of ui/ and e2e/. Does nothing that is already done.
#   scripts/install-deps.sh         everything (the test command)
#   scripts/install-deps.sh --run   what the app and the local platform need (the run command)
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" == "--run" ]]; then
  list() { sed '/^# -- tests only --/q' scripts/apt-packages.txt; }
  npm_dirs=(ui)
else
  list() { cat scripts/apt-packages.txt; }
  npm_dirs=(ui e2e)
fi
mapfile -t packages < <(list | grep -v '^\s*\(#\|$\)' | sort -u)
# One query for all of them: the run command passes here on every start.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }')
missing=()
for p in "${packages[@]}"; do
  [[ " ${installed[*]} " == *" $p "* ]] || missing+=("$p")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing+=(nodejs npm); fi
if ((${#missing[@]})); then
  echo "== Instalando ${#missing[@]} pacotes do Debian (só na primeira vez): ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ci only when the lock file changed since the last install.
for dir in "${npm_dirs[@]}"; do
  stamp="$dir/node_modules/.kuvari-lock"
  if [[ ! -f "$stamp" ]] || ! cmp -s "$dir/package-lock.json" "$stamp"; then
    echo "== Instalando os pacotes npm de $dir/ (só na primeira vez)"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$dir/package-lock.json" "$stamp"
  fi
done
