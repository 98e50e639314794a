#!/usr/bin/env bash
# Builds the Debian package as a distribution's builder does: in a fresh Debian 12 chroot
# that holds only build-essential (mmdebstrap's buildd variant) and the package's
# Build-Depends, as a user who is not root, with the tests run at package build. A build
# dependency missing from debian/control fails the build here, whatever this machine has.
# The chroot is thrown away at the end; the results land in build-deb-clean/: the .deb,
# build.log (the whole build, tests included) and lintian.txt.
# DEB_BUILD_OPTIONS passes through (nocheck also selects the nocheck build profile);
# JOBS sets the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
tools=(mmdebstrap dpkg-dev lintian)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

version=$(dpkg-parsechangelog -S Version)
out="$PWD/build-deb-clean"
tree="$out/zintara-$version"
rm -rf "$out"
mkdir -p "$tree" "$out/results"
# The files of the checkout, tracked or new, without build directories or other ignored files.
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$tree"

options="${DEB_BUILD_OPTIONS:-parallel=${JOBS:-$(nproc)}}"
profiles=""
case " $options " in *" nocheck "*) profiles="--build-profiles=nocheck" ;; esac

# What runs inside the chroot once it has build-essential: apt installs the Build-Depends
# as a builder's would, then the user "builder" builds the package.
cat > "$out/inside.sh" <<END
set -eu
cd /build/zintara-$version
echo "== packages before the build dependencies: \$(dpkg-query -W | wc -l)"
apt-get build-dep -y -q $profiles ./
echo "== packages with the build dependencies: \$(dpkg-query -W | wc -l)"
echo 'builder:x:2000:2000::/build:/bin/sh' >> /etc/passwd
echo 'builder:x:2000:' >> /etc/group
chown -R builder:builder /build
runuser -u builder -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/build \\
  DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc -b $profiles
mkdir /build/results
cp /build/*.deb /build/*.changes /build/*.buildinfo /build/results/
END

echo "Building zintara $version in a clean Debian 12 chroot (log: ${out#"$PWD"/}/build.log)"
# shellcheck disable=SC2016  # $1 is the chroot's directory, given to each hook by mmdebstrap
$SUDO mmdebstrap --variant=buildd \
  --aptopt='APT::Install-Recommends "false"' \
  --customize-hook='mkdir -p "$1/build"' \
  --customize-hook="copy-in $tree $out/inside.sh /build" \
  --customize-hook='chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive sh /build/inside.sh' \
  --customize-hook="sync-out /build/results $out/results" \
  bookworm /dev/null > "$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log"; echo "the clean build failed; the whole log is $out/build.log" >&2; exit 1; }
rm -rf "$tree" "$out/inside.sh"
mv "$out"/results/* "$out"/ && rmdir "$out/results"

grep '^== ' "$out/build.log"
grep -E 'tests passed|tests failed out of' "$out/build.log" || true
echo "Built: $(ls "$out"/*.deb)"
lintian "$out"/zintara_"$version"_*.changes 2>&1 | { grep -v '^running with root privileges' || true; } > "$out/lintian.txt" || true
echo "lintian:"; cat "$out/lintian.txt"
if grep -q '^E: ' "$out/lintian.txt"; then
  echo "lintian reports errors" >&2; exit 1
fi
