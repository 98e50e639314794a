#!/usr/bin/env bash
# Builds the Debian package of the program from a copy of the checkout under build-deb/
# (dpkg-buildpackage writes the .deb beside the tree it builds), then runs lintian on it.
# Installs the packaging tools and the build dependencies when one is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
tools=(dpkg-dev debhelper lintian)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  echo "Installing the packaging tools and build dependencies"
  $SUDO apt-get update -qq
  [ ${#missing[@]} -gt 0 ] && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get build-dep -y -qq ./
fi

version=$(dpkg-parsechangelog -S Version)
out=build-deb
tree="$out/zintara-$version"
rm -rf "$out"
mkdir -p "$tree"
# The files of the checkout, tracked or new, without build directories or other ignored files.
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$tree"

export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=${JOBS:-$(nproc)}}"
(cd "$tree" && dpkg-buildpackage -us -uc -b) > "$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log"; echo "dpkg-buildpackage failed; the whole log is $out/build.log" >&2; exit 1; }
changes=$(ls "$out"/zintara_"$version"_*.changes)
echo "Built: $(ls "$out"/*.deb)"
lintian "$changes" 2>&1 | { grep -v '^running with root privileges' || true; } > "$out/lintian.txt" || true
echo "lintian:"; cat "$out/lintian.txt"
if grep -q '^E: ' "$out/lintian.txt"; then
  echo "lintian reports errors" >&2; exit 1
fi
