#!/usr/bin/env bash
# Fails when a native source includes a project header from a higher layer.
# Order, bottom to top: base → printing/common → printing/<transport> → shell;
# local-platform stands on base alone. A transport never includes another.
# Inside local-platform: domain → store → auth → http → routes → platform → demo, options → main; tests and
# testing/ may use every layer.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {  # allowed <file> <included path>
  local file=$1 inc=$2
  case "$file" in
    base/*) [[ $inc == base/* ]] ;;
    printing/common/*) [[ $inc == base/* || $inc == printing/common/* ]] ;;
    printing/*)
      local transport=${file#printing/}
      transport=${transport%%/*}
      [[ $inc == base/* || $inc == printing/common/* || $inc == printing/$transport/* ]] ;;
    shell/*) [[ $inc != local-platform/* ]] ;;
    local-platform/*)
      [[ $inc == base/* ]] && return 0
      [[ $inc == local-platform/* ]] || return 1
      [[ $file == *_test.cpp || $file == local-platform/testing/* ]] && return 0
      (($(platform_rank "$inc") <= $(platform_rank "$file"))) ;;
    *) true ;;
  esac
}

platform_rank() {  # platform_rank <path under local-platform/>
  case "${1#local-platform/}" in
    domain/* | data/*) echo 0 ;;
    store/*) echo 1 ;;
    auth/*) echo 2 ;;
    http/*) echo 3 ;;
    routes/*) echo 4 ;;
    platform.* | data_folder.*) echo 5 ;;
    demo/* | options.*) echo 6 ;;
    *) echo 7 ;;
  esac
}

status=0
while IFS=: read -r file line text; do
  [[ $text =~ \"([^\"]+)\" ]] || continue
  inc=${BASH_REMATCH[1]}
  # Only paths inside the tree name a layer; local headers (e.g. "httplib.h") do not.
  [[ $inc == */* && -e $inc || $inc == shell/build_settings.h ]] || continue
  if ! allowed "$file" "$inc"; then
    echo "$file:$line: includes $inc from a higher layer" >&2
    status=1
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' --include='*.in' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
  base printing shell local-platform)
exit $status
