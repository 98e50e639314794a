#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the end-to-end runs need,
# only when one of them is missing.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev
  libgtest-dev libbenchmark-dev
  libdeflate-dev
  clang libclang-rt-14-dev
  xvfb openbox xdotool xclip imagemagick x11-utils
  icoutils python3 python3-xlib e2fsprogs mount
  libxcb1-dev
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  desktop-file-utils appstream
  fuse3 python3-fusepy
  python3-gi gir1.2-gnomedesktop-3.0 bubblewrap tumbler libgdk-pixbuf2.0-bin
  fonts-dejavu-core fonts-liberation2
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
