#!/usr/bin/env bash
# The real program on a slow file system, then on one that stops answering (a FUSE view of
# a directory, tests/e2e/slowfs.py, where every call takes 50 ms and reads can be held):
# - slow: the window comes up and the whole page of 28 icons arrives, each icon read once,
#   also after the window was resized (the page loaded again) and not until the directory
#   is entered again;
# - stalled: while the first icon's read hangs, the window is on screen and repaints after
#   it was minimized and restored, and closing it through the window manager saves Last
#   Dir and ends the program's window at once. (The kernel keeps the one thread that is
#   inside the stalled read until the server answers; the program's own thread is gone.)
set -u
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ "$(id -u)" -eq 0 ] || { echo "SKIP: mounting the test's FUSE file system needs root"; exit 0; }
[ -c /dev/fuse ] || { echo "SKIP: /dev/fuse is missing (no FUSE in this machine)"; exit 0; }
"$py" -c 'import fusepy' 2>/dev/null || { echo "SKIP: python3-fusepy is not installed"; exit 0; }
e2e_begin "$@" xdotool import convert python3

src="$work/server"
mnt="$work/mnt"
ctl="$work/control"
mkdir -p "$src/icons" "$mnt"
for i in $(seq -w 0 27); do e2e_icon "$src/icons/icon$i.ico" "#3080ff"; done
opens="$work/opens.log"
printf 'delay=0.05\nlog=%s\n' "$opens" > "$ctl"

fs_pid=""
slowfs_stop() {
    echo "stall=none" > "$ctl"
    if mountpoint -q "$mnt" 2>/dev/null; then
        umount "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null
    fi
    [ -n "$fs_pid" ] && kill "$fs_pid" 2>/dev/null
    e2e_cleanup
}
trap slowfs_stop EXIT

"$py" "$here/slowfs.py" "$src" "$mnt" "$ctl" > "$OUT/slowfs.log" 2>&1 &
fs_pid=$!
for i in $(seq 100); do mountpoint -q "$mnt" && break; sleep 0.1; done
mountpoint -q "$mnt" || { echo "SKIP: the FUSE file system could not be mounted here: $(tail -n 3 "$OUT/slowfs.log")"; exit 0; }
icons="$mnt/icons"

# Pixels of the test icons' colour (#3080ff) on the screen: 28 icons of 32 x 32 when the
# page is there. The screenshot is kept as $1.png.
icon_pixels() {
    e2e_grab "$1"
    e2e_pixels count 48,128,255
}
# Pixels of the windows' light grey face (#c0c0c0) inside the rectangle of window $1.
face_pixels() {
    local geo
    geo=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || { echo 0; return; }
    eval "$geo"
    e2e_grab "$2"
    e2e_pixels count 192,192,192 "$X" "$Y" "$WIDTH" "$HEIGHT"
}
start_program() {
    printf '[App]\r\nLast Dir=%s\r\n' "$icons" > "$prog/zintar.ini"
    (cd "$work" && exec "$prog/zintara") &
    pid=$!
    e2e_pids+=($pid)
}
gone_or_zombie() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
    [ -z "$state" ] || [ "$state" = Z ] || [ "$state" = X ]
}

# ---- slow: every call answers after 50 ms ----------------------------------------------
t0=$(date +%s.%N)
start_program
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window on the slow file system"
t_window=$(date +%s.%N)
want=$((28 * 32 * 32))
have=0
for i in $(seq 120); do
    have=$(icon_pixels slow)
    [ "${have:-0}" -ge "$want" ] && break
    sleep 0.5
done
t_page=$(date +%s.%N)
[ "${have:-0}" -ge "$want" ] || e2e_fail "the page of 28 icons did not arrive from the slow file system ($have of $want pixels)"
awk -v a="$t0" -v b="$t_window" -v c="$t_page" \
    'BEGIN { printf "slow file system: window after %.1f s, page of 28 icons after %.1f s\n", b - a, c - a }'
# Each icon opened once (the names opened more than once, if any, are the fault).
icon_opens() { grep -c '^open /icons/icon.*\.ico$' "$opens" 2>/dev/null || echo 0; }
twice=$(grep '^open /icons/' "$opens" | sort | uniq -d)
[ -z "$twice" ] || e2e_fail "icons read more than once for one page: $twice"
[ "$(icon_opens)" -eq 28 ] || e2e_fail "the page opened $(icon_opens) icon files, not 28"
# The start directory is listed once: the listing begun before the window is the window's.
lists=$(grep -c '^list /icons$' "$opens" 2>/dev/null || echo 0)
[ "$lists" -eq 1 ] || e2e_fail "the start directory was listed $lists times, not once"
# A smaller window loads the page again: from what was read, nothing opened again.
xdotool windowsize "$main" 900 600 2>/dev/null
sleep 1.5
for i in $(seq 40); do
    have=$(icon_pixels slow-resized)
    [ "${have:-0}" -ge "$want" ] && break
    sleep 0.5
done
[ "${have:-0}" -ge "$want" ] || e2e_fail "the page was not shown again after the resize ($have of $want pixels)"
[ "$(icon_opens)" -eq 28 ] || e2e_fail "the resize read icons again ($(icon_opens) opens)"
echo "slow file system: 28 icons opened once each, none again after a resize"
e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the program on the slow file system"

# ---- stalled: reads of the icon files get no answer -------------------------------------
printf 'delay=0.05\nstall=reads\n' > "$ctl"
start_program
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window while the reads are stalled"
sleep 2
kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended by itself"
before=$(face_pixels "$main" stalled-before)
[ "${before:-0}" -gt 10000 ] || e2e_fail "the window is not drawn while the first read hangs ($before grey pixels)"
# Minimized and restored: everything the window shows must be drawn again by the program.
xdotool windowminimize "$main" 2>/dev/null
sleep 1
xdotool windowmap "$main" 2>/dev/null
xdotool windowactivate "$main" 2>/dev/null
sleep 1.5
after=$(face_pixels "$main" stalled-restored)
[ "${after:-0}" -ge $((before * 9 / 10)) ] || e2e_fail "the window did not repaint during the stalled read ($after of $before grey pixels)"
echo "stalled read: the window repainted after it was restored ($after of $before grey pixels)"
[ "$(icon_pixels stalled-icons)" -lt "$want" ] || e2e_fail "the page finished although its reads were held"

rm -f "$prog/zintar.ini"
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key --clearmodifiers alt+F4
for i in $(seq 100); do
    gone_or_zombie "$pid" && ! xdotool search --onlyvisible --name '^Zintara$' >/dev/null 2>&1 && break
    sleep 0.1
done
gone_or_zombie "$pid" || e2e_fail "closing the window during the stalled read did not end the program"
xdotool search --onlyvisible --name '^Zintara$' >/dev/null 2>&1 && e2e_fail "the window stayed on screen after closing"
[ "$(e2e_last_dir "$prog/zintar.ini")" = "$icons" ] || e2e_fail "Last Dir after closing during the stalled read: $(cat "$prog/zintar.ini" 2>/dev/null)"
echo "stalled read: closing the window ended the program and saved Last Dir"

# The server answers again: the thread that was inside the read ends too.
echo "stall=none" > "$ctl"
e2e_wait_gone "$pid" 100 || e2e_fail "the program's last thread did not end once the server answered"
echo "slow file system e2e passed"
