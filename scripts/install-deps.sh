#!/usr/bin/env bash
# Installs the Debian packages of one set, only when one of them is missing:
#   install-deps.sh run    what building and running the program need (make run)
#   install-deps.sh test   that, and the test bench: tests, benchmarks, Clang and the fuzzer,
#                          the end-to-end runs (X11 under Xvfb, Wayland under a headless
#                          sway) and the checks of the data files (make check)
#   install-deps.sh --list run|test   prints the set's packages instead, one a line
set -euo pipefail
run=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev libxcb1-dev libdeflate-dev
  # Qt Linguist's CMake functions and lrelease, which make the translations' catalogues.
  qt6-tools-dev qt6-l10n-tools
  # Qt's own translations: the message boxes' standard buttons in the user's language.
  qt6-translations-l10n
  # The face the windows ask for; without it Qt falls back to another.
  fonts-liberation2
)
test=(
  "${run[@]}"
  qt6-base-private-dev libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb openbox xdotool xclip imagemagick x11-utils
  icoutils python3 python3-xlib e2fsprogs mount
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  desktop-file-utils appstream
  fuse3 python3-fusepy
  python3-gi gir1.2-gnomedesktop-3.0 bubblewrap tumbler libgdk-pixbuf2.0-bin
  sway wtype wl-clipboard qt6-wayland
  fonts-dejavu-core
)

list=false
if [ "${1:-}" = --list ]; then list=true; shift; fi
case "${1:-}" in
  run) packages=("${run[@]}") ;;
  test) packages=("${test[@]}") ;;
  *) echo "usage: $0 [--list] run|test" >&2; exit 2 ;;
esac
if $list; then printf '%s\n' "${packages[@]}"; exit 0; fi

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
