#!/usr/bin/env bash
# The real program starts in its own directory whatever directory it was started from,
# shows its main window at the designed size, comes back where it was quit, and ends even
# when its settings file cannot be written. Showing its icons loads no image-format plug-in
# and starts no thread of Qt's own pool.
set -u
. "$(dirname "$0")/lib.sh"
e2e_begin "$@"
mkdir -p "$work/elsewhere" "$work/icons"
for c in red green blue; do e2e_icon "$work/icons/$c.ico" "$c"; done
# A grey PNG under an icon's name: a picture that Qt's own PNG decoder reads.
convert -size 32x32 xc:gray50 -colorspace Gray "PNG:$work/icons/grey.ico" 2>/dev/null || true

# First run, started from another directory: the program's own directory is current.
(cd "$work/elsewhere" && exec "$prog/zintara") &
pid=$!
e2e_pids+=($pid)
win=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
sleep 0.5
[ "$(readlink "/proc/$pid/cwd")" = "$prog" ] || e2e_fail "current directory is $(readlink /proc/$pid/cwd), not $prog"
geometry=$(xdotool getwindowgeometry "$win" | awk '/Geometry/{print $2}')
[ "$geometry" = "482x255" ] || e2e_fail "client size $geometry, want 482x255"
e2e_shot "$OUT/main-window.png"
e2e_quit "$win" "$pid" || e2e_fail "Alt+Q did not end the program"
[ "$(e2e_last_dir "$prog/zintar.ini")" = "$prog" ] || e2e_fail "Last Dir after the first run: $(cat "$prog/zintar.ini")"

# A saved directory: the second run opens there, and quitting keeps it.
printf '[Other]\r\nKeep=1\r\n[App]\r\nLast Dir=%s\r\n' "$work/icons" > "$prog/zintar.ini"
(cd "$work/elsewhere" && exec "$prog/zintara") &
pid=$!
e2e_pids+=($pid)
win=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window on the second run"
sleep 0.8
[ "$(readlink "/proc/$pid/cwd")" = "$work/icons" ] || e2e_fail "second run shows $(readlink /proc/$pid/cwd), not the saved directory"
if grep -q "/imageformats/" "/proc/$pid/maps"; then
    e2e_fail "image-format plug-ins were loaded: $(grep -o "imageformats/[^ ]*" "/proc/$pid/maps" | sort -u | tr "\\n" " ")"
fi
! grep -qx 'Thread (pooled)' /proc/$pid/task/*/comm || e2e_fail "threads of Qt's own pool were started"
e2e_shot "$OUT/saved-directory.png"
e2e_quit "$win" "$pid" || e2e_fail "second run did not end"
[ "$(e2e_last_dir "$prog/zintar.ini")" = "$work/icons" ] || e2e_fail "Last Dir after the second run: $(cat "$prog/zintar.ini")"
grep -q '^Keep=1' "$prog/zintar.ini" || e2e_fail "other sections were not kept"

# A settings file that cannot be written does not stop the program from ending.
chmod 0444 "$prog/zintar.ini"
before=$(md5sum < "$prog/zintar.ini")
(cd "$work/elsewhere" && exec "$prog/zintara") &
pid=$!
e2e_pids+=($pid)
win=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window on the third run"
sleep 0.5
e2e_quit "$win" "$pid" || e2e_fail "the program did not end with a read-only settings file"
[ "$(md5sum < "$prog/zintar.ini")" = "$before" ] || e2e_fail "the read-only settings file changed"

rm -rf "$work"
echo "startup e2e passed"
