#!/usr/bin/env bash
# Checks a built .deb as a user would get it: exactly the expected files, a
# dependency for every library the binary links and for the tools it starts,
# the udev reload on install, and an unpacked copy (dpkg -x) whose menu entry
# validates and names the installed binary and icons. Prints each failure.
#   packaging/check-deb.sh PACKAGE.deb
set -euo pipefail
deb=${1:?package file}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=()
check() {
  local label=$1; shift
  "$@" >/dev/null 2>&1 || failures+=("$label")
}

entry=/usr/share/applications/app.kuvari.adm.desktop
expected_files=(
  /usr/bin/kuvari-adm
  "$entry"
  /usr/lib/udev/rules.d/70-kuvari-receipt-printers.rules
  /usr/share/doc/kuvari-adm/changelog.gz
  /usr/share/doc/kuvari-adm/copyright
  /usr/share/man/man1/kuvari-adm.1.gz
  /usr/share/icons/hicolor/32x32/apps/app.kuvari.adm.png
  /usr/share/icons/hicolor/128x128/apps/app.kuvari.adm.png
  /usr/share/icons/hicolor/256x256/apps/app.kuvari.adm.png
  /usr/share/icons/hicolor/scalable/apps/app.kuvari.adm.svg
)

# Files only (directories end in /), as absolute paths.
dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./|/|' | LC_ALL=C sort >"$work/files"
printf '%s\n' "${expected_files[@]}" | LC_ALL=C sort >"$work/expected"
for path in $(LC_ALL=C comm -13 "$work/files" "$work/expected"); do failures+=("missing from the package: $path"); done
for path in $(LC_ALL=C comm -23 "$work/files" "$work/expected"); do failures+=("not meant for the package: $path"); done

# The libraries a binary links, and the packages that hold them on this machine ("soname package").
linked_libraries() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
library_owners() {
  local paths
  # Exact paths (dpkg -S on patterns scans its whole database), in both spellings of merged /usr.
  mapfile -t paths < <(ldconfig -p | awk 'NR == FNR {wanted[$1]; next} ($1 in wanted) && /x86-64/ {print $NF}' \
    <(linked_libraries "$1") - | sed -E 's|^/usr/lib/|/lib/|' | awk '{print; print "/usr" $0}')
  ((${#paths[@]})) || return 0
  { dpkg -S "${paths[@]}" 2>/dev/null || true; } | sed -E 's|^([^:]+)(:[^:]*)?: .*/([^/]+)$|\3 \1|' | sort -u
}
# Depends as one package name a line (alternatives too).
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n' | sed 's/(.*//; s/^ *//; s/ *$//')
# True when one of the packages named is declared.
declared() {
  local package
  for package in "$@"; do grep -qx "$package" <<<"$depends" && return 0; done
  return 1
}

root="$work/root"
dpkg -x "$deb" "$root"
binary=$root/usr/bin/kuvari-adm
if [[ -f "$binary" ]]; then
  owners=$(library_owners "$binary")
  for library in $(linked_libraries "$binary"); do
    mapfile -t packages < <(awk -v lib="$library" '$1 == lib {print $2}' <<<"$owners")
    ((${#packages[@]})) || { failures+=("no package on this machine holds $library"); continue; }
    check "depends on ${packages[*]} (for $library)" declared "${packages[@]}"
  done
fi
# Started by name: the CUPS tools, xdg-open for links and the CUPS web page.
for package in cups-client xdg-utils; do check "depends on $package" declared "$package"; done
check "postinst reloads the udev rules" bash -c "dpkg-deb -I '$deb' postinst | grep -q 'udevadm control --reload-rules'"

if [[ -f "$root$entry" ]]; then
  check "desktop entry is valid" desktop-file-validate "$root$entry"
  exec_line=$(sed -n 's/^Exec=//p' "$root$entry")
  check "desktop entry starts the installed binary" test -x "$root/usr/bin/${exec_line%% *}"
  icon=$(sed -n 's/^Icon=//p' "$root$entry")
  for icon_file in $(cd "$root" && find usr/share/icons/hicolor -type f); do
    name=$(basename "$icon_file")
    check "icon $icon_file is named after the entry's Icon=$icon" test "${name%.*}" = "$icon"
  done
fi

# A PNG's width and height, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8}'; }
for dir in "$root"/usr/share/icons/hicolor/*x*/apps; do
  size=$(basename "$(dirname "$dir")")
  for png in "$dir"/*.png; do
    [[ -f "$png" ]] && check "icon in hicolor/$size is $size pixels" test "$(png_size "$png")" = "$size"
  done
done
check "udev rule names the receipt printers" \
  grep -q 'ATTR{idVendor}=="28e9"' "$root/usr/lib/udev/rules.d/70-kuvari-receipt-printers.rules"

if ((${#failures[@]})); then
  printf 'FAILED: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "package $(basename "$deb"): layout, dependencies and menu entry are fine"
