#!/usr/bin/env bash
# How much each set of scripts/install-deps.sh brings to a fresh Debian 12 system (a
# minbase chroot made by mmdebstrap and thrown away): the packages the set names, and
# the packages apt would install for them, dependencies included (apt-get install -s).
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if ! dpkg-query -W -f='${Status}' mmdebstrap 2>/dev/null | grep -q "install ok installed"; then
  echo "Installing: mmdebstrap"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends mmdebstrap
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for set in run test; do bash scripts/install-deps.sh --list "$set" > "$work/$set.txt"; done
cat > "$work/count.sh" <<'END'
set -eu
echo "a fresh system has $(dpkg-query -W | wc -l) packages"
for set in run test; do
  named=$(wc -l < /count/$set.txt)
  installed=$(apt-get install -s -q --no-install-recommends $(cat /count/$set.txt) | grep -c '^Inst ')
  echo "install-deps.sh $set: $named packages named, $installed installed with their dependencies"
done
END
# shellcheck disable=SC2016  # $1 is the chroot's directory, given to each hook by mmdebstrap
$SUDO mmdebstrap --variant=minbase --quiet \
  --customize-hook='mkdir -p "$1/count"' \
  --customize-hook="copy-in $work/run.txt $work/test.txt $work/count.sh /count" \
  --customize-hook='chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin sh /count/count.sh' \
  bookworm /dev/null
