#!/usr/bin/env bash
# The real program under Xvfb with the accessibility bus of the desktop (at-spi2) on a
# private session bus, read from outside as a screen reader reads it: the grid is a list
# named "Icons" whose selected cell carries the file name, and the name follows Down,
# Page Down and Page Up. The transcript of what was read goes to $OUT/transcript.txt.
#
# Arguments: the program's directory (bin), an output directory for screenshots.
set -u
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
# Everything runs on a session bus of its own, so that no desktop's bus is touched.
if [ -z "${ZINTARA_PRIVATE_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session is missing (scripts/install-deps.sh)" >&2; exit 1; }
    ZINTARA_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
. "$here/lib.sh"
e2e_begin "$@" xdotool
[ -x "$launcher" ] || e2e_fail "at-spi-bus-launcher is missing (at-spi2-core, scripts/install-deps.sh)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || e2e_fail "pyatspi is missing (python3-pyatspi, scripts/install-deps.sh)"

# 40 icons: with the grid's 4 rows and 7 columns they need 10 columns (scroll range 0 .. 9).
icons="$work/icons"
mkdir -p "$icons"
for i in $(seq 0 39); do e2e_icon "$icons/f$(printf %02d "$i").ico" "rgb($((10 + 6 * i)),120,60)"; done
printf '[App]\r\nLast Dir=%s\r\n' "$icons" > "$prog/zintar.ini"

# The accessibility bus; it marks the X display with its address.
"$launcher" --launch-immediately >/dev/null 2>&1 &
e2e_pids+=($!)
sleep 0.5

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$prog/zintara" &
pid=$!
e2e_pids+=($pid)
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
sleep 1

# Alt+I focuses the grid (f00, cell 0). Down: f01. Page Down: position 7, file 28 in cell 0.
# Down: f29. Page Down: position 9 (the last), file 36. Page Up: position 2, file 8.
/usr/bin/python3 "$here/atspi_grid.py" "$main" f00.ico \
    Down f01.ico Page_Down f28.ico Down f29.ico Page_Down f36.ico Page_Up f08.ico \
    > "$OUT/transcript.txt" 2>&1
rc=$?
cat "$OUT/transcript.txt"
e2e_shot "$OUT/grid-read.png"
[ $rc -eq 0 ] || e2e_fail "the screen reader's reading differs (transcript above)"
e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the program"
echo "PASS"
