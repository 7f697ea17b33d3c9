#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its package need,
# only when one of them is missing. Runs as root, or through sudo when that
# is available. With "run", only what building and running the program
# needs.
set -euo pipefail

# Building and running the program.
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n
  libsqlcipher-dev libssl-dev
  libsdl2-mixer-dev libmpg123-dev
  fonts-noto-cjk
)
# The tests, benchmarks, checks and the package.
if [ "${1:-}" != run ]; then
  packages+=(
    make clang-format git sqlcipher
    desktop-file-utils
    dpkg-dev file lintian appstream
    xvfb xauth xdotool imagemagick
    lame tzdata
    snapserver snapclient
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq || true
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
