#!/usr/bin/env bash
# Installs the built .deb on this machine with apt-get (as root), starts the app
# the way the desktop's menu does (gio launch on its menu entry) on a virtual
# display, with the local platform on the address the app uses by default,
# checks that the sign-in window comes up and stays up, signs in with the demo
# account when it started the platform itself, then removes the package.
#   packaging/check-install.sh [PACKAGE.deb]    (default: the one build-deb.sh made)
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "FAILED: $*" >&2; exit 1; }
step() { echo "== $*"; }

deb=${1:-$(find build/release -maxdepth 1 -name 'kuvari-adm_*.deb' 2>/dev/null | sort | tail -n 1)}
[[ -f "$deb" ]] || fail "no package: run packaging/build-deb.sh first or name a .deb"
deb=$(realpath "$deb")
((EUID == 0)) || fail "apt-get install needs root"
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/install-deps.sh installs it)"
if dpkg-query -W -f='${Status}' kuvari-adm 2>/dev/null | grep -q 'ok installed'; then
  fail "kuvari-adm is already installed; this check installs and removes it (apt-get remove kuvari-adm)"
fi
entry=/usr/share/applications/app.kuvari.adm.desktop
sign_in_title='"Kuvari Adm | Login"'
platform_port=8787  # where a build without settings finds the platform

work=$(mktemp -d)
installed=0 platform_pid='' xvfb_pid='' app_pid=''
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null
  [[ -n "$platform_pid" ]] && kill "$platform_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  if ((installed)); then
    step "Removing the package"
    apt-get remove -y -qq kuvari-adm >/dev/null
    [[ ! -e /usr/bin/kuvari-adm && ! -e $entry ]] || echo "FAILED: files left after apt-get remove" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The package holds only the app; the platform comes from a build folder.
platform=''
for candidate in build/release build/app; do
  [[ -x $candidate/local-platform/kuvari-local-platform ]] && { platform=$candidate/local-platform/kuvari-local-platform; break; }
done
if [[ -z "$platform" && -f build/release/build.ninja ]]; then
  step "Building the local platform in build/release"
  ninja -C build/release -j "${KUVARI_BUILD_JOBS:-2}" kuvari-local-platform >/dev/null
  platform=build/release/local-platform/kuvari-local-platform
fi

step "Installing $(basename "$deb")"
started=$SECONDS
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install"; }
installed=1
echo "installed in $((SECONDS - started)) s, $(du -k /usr/bin/kuvari-adm | cut -f1) KiB binary"
missing=$(ldd /usr/bin/kuvari-adm | grep 'not found' || true)
[[ -z "$missing" ]] || fail "libraries the installed binary cannot find:"$'\n'"$missing"
dpkg -L kuvari-adm | grep -qx "$entry" || fail "the menu entry is not installed"

if (exec 3<>"/dev/tcp/127.0.0.1/$platform_port") 2>/dev/null; then
  echo "a local platform already answers on $platform_port: using it"
elif [[ -n "$platform" ]]; then
  step "Starting the local platform ($platform) on $platform_port"
  "$platform" --port "$platform_port" --data-dir "$work/platform" --ui-dir ui/dist --demo --quiet &
  platform_pid=$!
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$platform_port") 2>/dev/null && break; sleep 0.1; done
else
  fail "no local platform built (build/release or build/app) and none running on $platform_port"
fi

display=''
for n in $(seq 150 199); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=:$n; break; }
done
[[ -n "$display" ]] || fail "no free X display"
Xvfb "$display" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
export DISPLAY=$display

step "Starting the app from its menu entry (gio launch $entry)"
# A fresh user: the app's data and settings go into the scratch folder.
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config \
  XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
started=$SECONDS
gio launch "$entry" >"$work/launch.log" 2>&1 || { cat "$work/launch.log" >&2; fail "gio launch"; }
window=''
while ((SECONDS - started < 180)); do
  window=$(xwininfo -root -tree | awk -v title="$sign_in_title" 'index($0, title) {print $1; exit}')
  [[ -n "$window" ]] && break
  sleep 0.5
done
[[ -n "$window" ]] || fail "no sign-in window after 180 s; windows: $(xwininfo -root -tree | grep -c '"')"
echo "sign-in window up after $((SECONDS - started)) s"
app_pid=$(xprop -id "$window" _NET_WM_PID | awk '{print $NF}')
[[ "$(readlink "/proc/$app_pid/exe")" == /usr/bin/kuvari-adm ]] || fail "the window is not the installed binary's"
# The desktop ties the window to its menu entry (dock icon, grouping) by this class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$window" WM_CLASS | grep -qF "\"$wm_class\"" ||
  fail "window class $(xprop -id "$window" WM_CLASS) does not name the entry's StartupWMClass=$wm_class"

sleep 10
kill -0 "$app_pid" 2>/dev/null || fail "the app ended within 10 s of showing its window"
xwininfo -root -tree | grep -qF "$sign_in_title" || fail "the sign-in window went away within 10 s"
echo "the installed app runs: pid $app_pid, window $window $sign_in_title, still up after 10 s"
if [[ -n "$platform_pid" ]]; then
  step "Signing in with the demo account"
  # The sign-in form is centred in the 1280 x 800 window: e-mail, then password.
  xdotool windowfocus --sync "$window"
  xdotool mousemove --window "$window" 640 259 click 1 sleep 0.3 type --delay 20 demo@kuvari.local
  xdotool mousemove --window "$window" 640 345 click 1 sleep 0.3 type --delay 20 kuvari-demo
  xdotool key Return
  started=$SECONDS
  until xwininfo -root -tree | grep -qF '"Kuvari Adm | Painel"'; do
    ((SECONDS - started < 60)) || fail "no board 60 s after signing in; windows: $(xwininfo -root -tree | grep -o '"Kuvari Adm[^"]*"' | sort -u)"
    sleep 0.5
  done
  echo "signed in on the local platform: the window shows \"Kuvari Adm | Painel\""
fi
shot=${KUVARI_INSTALL_SHOT:-}
# An X window dump of the screen, e.g. for `convert shot.xwd shot.png`.
if [[ -n "$shot" ]]; then xwd -root -silent -out "$shot" && echo "screenshot (xwd): $shot"; fi
