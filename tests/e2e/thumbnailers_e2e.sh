#!/usr/bin/env bash
# The thumbnailer as the desktops run it, on icons that gdk-pixbuf's thumbnailer draws wrong
# (a 256 PNG after bitmaps, PNG only, 16-bit, BITFIELDS, a cursor):
# - GNOME's thumbnail factory runs it inside bubblewrap, which binds only /usr (so the
#   thumbnailer is installed under /usr/local for the run, by a name of its own);
# - tumbler, started on a private session bus, is asked over D-Bus (Queue) and runs it for
#   its key file's priority, above its own pixbuf plugin.
# Each thumbnail must be the one the thumbnailer writes itself: the frame with the most detail.
# The key file comes first in XDG_DATA_DIRS, which is what makes it win over gdk-pixbuf's
# entry for the same types (bench/README.md). Skips when a client is not installed or
# /usr/local cannot be written.
set -u
E2E_BIN=${1:?program directory}
OUT=${2:?output directory}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3  # the system's, which has the GObject bindings
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 0; }

tumblerd=$(ls /usr/lib/*/tumbler-1/tumblerd 2>/dev/null | head -n 1)
command -v bwrap >/dev/null || skip "bubblewrap is not installed"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
[ -n "$tumblerd" ] || skip "tumbler is not installed"
"$py" -c 'import gi; gi.require_version("GnomeDesktop", "3.0"); from gi.repository import GnomeDesktop' 2>/dev/null \
    || skip "GNOME's thumbnail factory (gir1.2-gnomedesktop-3.0, python3-gi) is not installed"

work=$(mktemp -d)
# Under /usr, so that the sandbox holds it; a name of this run's own, so that runs in
# parallel never meet.
libexec=/usr/local/libexec/zintara-thumbnailer-e2e-$$
cleanup() { rm -rf "$work" "$libexec"; }
trap cleanup EXIT
mkdir -p "$libexec" 2>/dev/null && install -m 755 "$E2E_BIN/zintara-thumbnailer" "$libexec/" 2>/dev/null \
    || skip "cannot install under /usr/local for the sandbox"
bwrap --ro-bind /usr /usr --symlink usr/lib /lib --symlink usr/lib64 /lib64 --proc /proc --dev /dev \
    --unshare-all "$libexec/zintara-thumbnailer" --version >/dev/null 2>&1 || skip "bubblewrap cannot run here"

data="$work/data"
mkdir -p "$data/thumbnailers" "$work/home" "$work/cache" "$OUT/ours" "$OUT/gnome" "$OUT/tumbler"
sed -e "s|^TryExec=zintara-thumbnailer|TryExec=$libexec/zintara-thumbnailer|" \
    -e "s|^Exec=zintara-thumbnailer|Exec=$libexec/zintara-thumbnailer|" \
    "$here/../../data/zintara.thumbnailer" > "$data/thumbnailers/zintara.thumbnailer"
grep -q "^Exec=$libexec/zintara-thumbnailer -s %s %i %o$" "$data/thumbnailers/zintara.thumbnailer" \
    || fail "the key file's Exec is not what the run expects"

icons="$work/icons"
names=$("$py" "$here/thumbnail_clients.py" make "$icons") || fail "could not make the icons"
paths=()
for n in $names; do
    paths+=("$icons/$n")
    "$E2E_BIN/zintara-thumbnailer" -s 256 "$icons/$n" "$OUT/ours/$n.png" || fail "the thumbnailer failed on $n"
done

export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/home/.local/share"
export XDG_DATA_DIRS="$data:/usr/local/share:/usr/share"
unset DISPLAY WAYLAND_DISPLAY

echo "GNOME's thumbnail factory:"
"$py" "$here/thumbnail_clients.py" gnome 256 "$OUT/gnome" "${paths[@]}" | tee "$OUT/gnome.txt"
for n in $names; do
    [ -f "$OUT/gnome/$n.png" ] || fail "GNOME's factory made no thumbnail of $n"
    "$py" "$here/thumbnail_clients.py" same "$OUT/gnome/$n.png" "$OUT/ours/$n.png" \
        || fail "GNOME's thumbnail of $n is not our frame"
done

echo "tumbler over D-Bus:"
dbus-run-session -- bash -c '
    "$1" >"$2/tumblerd.log" 2>&1 &
    t=$!
    for i in $(seq 100); do
        gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.NameHasOwner org.freedesktop.thumbnails.Thumbnailer1 2>/dev/null \
            | grep -q true && break
        sleep 0.1
    done
    shift 2
    "$@"; s=$?
    kill $t 2>/dev/null; wait $t 2>/dev/null
    exit $s' tumbler "$tumblerd" "$OUT" "$py" "$here/thumbnail_clients.py" tumbler "$OUT/tumbler" "${paths[@]}" \
    | tee "$OUT/tumbler.txt"
for n in $names; do
    [ -f "$OUT/tumbler/$n.png" ] || fail "tumbler made no thumbnail of $n (log: $OUT/tumblerd.log)"
    "$py" "$here/thumbnail_clients.py" same "$OUT/tumbler/$n.png" "$OUT/ours/$n.png" \
        || fail "tumbler's thumbnail of $n is not our frame"
done
echo "every thumbnail is our frame"
