#!/usr/bin/env bash
# Builds the .deb of a build folder and checks it as a user would get it: the
# file list, the declared dependencies, the menu entry (desktop-file-validate)
# and an unpacked copy (dpkg -x) in a temporary root.
#   packaging/check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0 failed=0
check() {
  local label=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAILED: $label" >&2; failed=$((failed + 1)); fi
}

# gzip: the check needs the layout, not the smallest file.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >cpack.log 2>&1) ||
  { cat "$work/cpack.log" >&2; exit 1; }
deb=$(find "$work" -maxdepth 1 -name '*.deb' | head -n 1)
[[ -n "$deb" ]] || { echo "FAILED: no .deb was made" >&2; exit 1; }

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
for path in /usr/bin/kuvari-adm /usr/share/applications/app.kuvari.adm.desktop \
  /usr/lib/udev/rules.d/70-kuvari-receipt-printers.rules \
  /usr/share/icons/hicolor/32x32/apps/app.kuvari.adm.png /usr/share/icons/hicolor/128x128/apps/app.kuvari.adm.png \
  /usr/share/icons/hicolor/256x256/apps/app.kuvari.adm.png /usr/share/icons/hicolor/scalable/apps/app.kuvari.adm.svg; do
  check "$path in the package" grep -qx "$path" "$work/files"
done

depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libwebkit2gtk-4.1-0 libusb-1.0-0 libserialport0 cups-client xdg-utils; do
  check "depends on $dependency" grep -q "$dependency" <<<"$depends"
done
check "postinst reloads udev" bash -c "dpkg-deb -I '$deb' postinst | grep -q 'udevadm control --reload-rules'"

root="$work/root"
dpkg -x "$deb" "$root"
check "desktop entry is valid" desktop-file-validate "$root/usr/share/applications/app.kuvari.adm.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/app.kuvari.adm.desktop")
check "desktop entry starts the installed binary" test -x "$root/usr/bin/${exec_line%% *}"
check "icon named by the entry is installed" test -f "$root/usr/share/icons/hicolor/scalable/apps/app.kuvari.adm.svg"
check "udev rule names the receipt printers" grep -q 'ATTR{idVendor}=="28e9"' "$root/usr/lib/udev/rules.d/70-kuvari-receipt-printers.rules"

echo "package: $passed passed, $failed failed"
((failed == 0))
