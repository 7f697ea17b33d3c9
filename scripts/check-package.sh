#!/usr/bin/env bash
# Checks the Debian package that `make package` built, as a user meets it:
# lintian, desktop-file-validate and appstreamcli find no error in it; it
# installs (this changes the machine: the package stays installed); and the
# installed program, started headless with an empty home, finds its data:
# the delivered empty database copied into the user's data folder, nothing
# written beside the executable. The program runs as root and, when the
# script runs as root, once more as the unprivileged user nobody.
#
# Usage: scripts/check-package.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

deb=$(ls -t "$build"/timingplaymusic_*.deb 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ]; then
  echo "No package in $build; run make package first." >&2
  exit 1
fi
deb=$(realpath "$deb")
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The homes inside are for other users too.
chmod 755 "$work"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

echo "== lintian $deb"
lintian --fail-on error "$deb"

dpkg-deb -x "$deb" "$work/content"
echo "== desktop-file-validate"
desktop-file-validate "$work"/content/usr/share/applications/*.desktop
echo "== appstreamcli validate"
appstreamcli validate --no-net "$work"/content/usr/share/metainfo/*.metainfo.xml
echo "== icons"
for size in 16 32 48 64 128 256; do
  for icon in "$work"/content/usr/share/icons/hicolor/${size}x${size}/apps/*.png; do
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not ${size} px"
  done
done

echo "== install"
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --reinstall "$deb"
program=$(command -v timingplaymusic) || fail "timingplaymusic is not on PATH"
delivered=/usr/share/timingplaymusic/Data.dll
[ -f "$delivered" ] || fail "$delivered is missing"

# Starts the installed program as $1 in a home of its own, waits until it
# holds its lock in the user's runtime folder, lets it run a few seconds and
# ends it. The database in the user's Data folder must be the delivered one.
start_as() {
  local user=$1
  local home="$work/home-$user"
  local data="$home/.local/share/TimingPlayMusic/Data"
  local run=()
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  if [ "$user" != "$(id -un)" ]; then
    chown -R "$user:" "$home"
    run=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
  fi
  echo "== first start as $user"
  "${run[@]}" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home" \
    XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
    "$program" >"$work/$user.log" 2>&1 &
  local pid=$!
  local waited=0
  while ! compgen -G "$home/runtime/TimingPlayMusic-*.lock" >/dev/null; do
    kill -0 "$pid" 2>/dev/null || { cat "$work/$user.log" >&2; fail "the program ended at start"; }
    [ $waited -lt 300 ] || { kill "$pid"; fail "no lock in $home/runtime after 30 s"; }
    sleep 0.1
    waited=$((waited + 1))
  done
  sleep 3
  kill -0 "$pid" 2>/dev/null || { cat "$work/$user.log" >&2; fail "the program ended"; }
  kill "$pid"
  wait "$pid" || true
  cat "$work/$user.log"
  [ -f "$data/Data.dll" ] || fail "$data/Data.dll was not laid out"
  cmp "$delivered" "$data/Data.dll" || fail "$data/Data.dll is not the delivered database"
  [ ! -e "$(dirname "$program")/Data" ] || fail "the program wrote beside its executable"
  echo "ok: $data/Data.dll"
}

start_as "$(id -un)"
if [ "$(id -u)" -eq 0 ]; then
  start_as nobody
fi
echo "The package checks passed."
