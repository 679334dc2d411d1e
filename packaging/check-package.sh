#!/usr/bin/env bash
# Builds the .deb of a build folder and checks it with check-deb.sh; then makes
# sure that check fails on broken copies of the same package (a file missing, a
# stray file, an invalid menu entry, a library left out of Depends, ...).
#   packaging/check-package.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# gzip: the check needs the layout, not the smallest file.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >cpack.log 2>&1) ||
  { cat "$work/cpack.log" >&2; exit 1; }
deb=$(find "$work" -maxdepth 1 -name '*.deb' | head -n 1)
[[ -n "$deb" ]] || { echo "FAILED: cpack made no .deb" >&2; exit 1; }
"$here/check-deb.sh" "$deb"

# Each broken copy: what is done to the unpacked package, and the failure the check must report.
entry=usr/share/applications/app.kuvari.adm.desktop
faults=(
  "rm $entry|missing from the package: /$entry"
  "rm usr/share/icons/hicolor/128x128/apps/app.kuvari.adm.png|missing from the package: /usr/share/icons/hicolor/128x128"
  "rm usr/lib/udev/rules.d/70-kuvari-receipt-printers.rules|missing from the package: /usr/lib/udev"
  "touch usr/bin/kuvari-local-platform|not meant for the package: /usr/bin/kuvari-local-platform"
  "sed -i 's/^Type=.*/Type=Program/' $entry|desktop entry is valid"
  "sed -i 's/^Exec=.*/Exec=kuvari-admin/' $entry|desktop entry starts the installed binary"
  "sed -i 's/^Icon=.*/Icon=kuvari/' $entry|named after the entry's Icon=kuvari"
  "cp usr/share/icons/hicolor/32x32/apps/app.kuvari.adm.png usr/share/icons/hicolor/256x256/apps/|icon in hicolor/256x256 is 256x256"
  "drop_dependency libusb-1.0-0|depends on libusb-1.0-0"
  "drop_dependency cups-client|depends on cups-client"
  "rm DEBIAN/postinst|postinst reloads the udev rules"
)
# Takes a package out of the Depends line, wherever it stands in it.
drop_dependency() { sed -i -E "/^Depends:/ { s/, *$1( \\([^)]*\\))?//; s/ $1( \\([^)]*\\))?,?/ / }" DEBIAN/control; }
export -f drop_dependency
dpkg-deb -R "$deb" "$work/pristine"
missed=()
for fault in "${faults[@]}"; do
  change=${fault%%|*} expected=${fault#*|}
  rm -rf "$work/broken" "$work/broken.deb"
  cp -a "$work/pristine" "$work/broken"
  (cd "$work/broken" && bash -c "$change")
  dpkg-deb -b -Znone "$work/broken" "$work/broken.deb" >/dev/null
  if "$here/check-deb.sh" "$work/broken.deb" 2>"$work/report" >/dev/null; then
    missed+=("the check passed a package after: $change")
  elif ! grep -qF "$expected" "$work/report"; then
    missed+=("after: $change, the check did not report \"$expected\" but: $(cat "$work/report")")
  fi
done
if ((${#missed[@]})); then
  printf 'FAILED: %s\n' "${missed[@]}" >&2
  exit 1
fi
echo "the package check catches every broken copy it was given"
