#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when any is missing.
# Usage: scripts/install-deps.sh [--bench]   (--bench adds the peers of the benchmark script)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg62-turbo-dev libtiff-dev libpng-dev libgraphicsmagick1-dev zlib1g-dev
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-apps x11-utils openbox xdotool trayer
  libx11-dev libxres-dev libxtst-dev dbus-daemon
  fusefat dosfstools
  fonts-dejavu-core gsfonts
  qt6-webengine-dev fp-utils libchm-bin xchm hardinfo xdg-utils
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(libvips-tools graphicsmagick imagemagick libjpeg-turbo-progs)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
