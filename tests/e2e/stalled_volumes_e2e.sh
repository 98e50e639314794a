#!/usr/bin/env bash
# The real program while FUSE file systems of the run's own (tests/e2e/slowfs.py) stop
# answering, in a mount namespace of the run's own, so that no other program of the machine
# meets the stalled mounts:
#  - another volume stalled: the window appears (the time it took is printed), and moving
#    between two local directories with the keyboard shows each one's icons;
#  - Last Dir on a stalled volume: the window appears in the program's directory, Alt+Q
#    ends the program and Last Dir stays; started again, the window shows the saved
#    directory as soon as its volume answers;
#  - a directory whose reads stall: Alt+Q answers while its reads wait; its page stops
#    waiting, and the directory list leads out of it to the directory above.
# Nothing here asserts how long anything took: each step has a generous limit, and the
# times are printed.
#
# Arguments: the program's directory (bin), an output directory for screenshots.
set -u
py=/usr/bin/python3
[ "$(id -u)" -eq 0 ] || { echo "SKIP: mounting the run's FUSE file systems needs root"; exit 0; }
[ -c /dev/fuse ] || { echo "SKIP: /dev/fuse is missing (no FUSE in this machine)"; exit 0; }
"$py" -c 'import fusepy' 2>/dev/null || { echo "SKIP: python3-fusepy is not installed"; exit 0; }
command -v unshare >/dev/null 2>&1 || { echo "SKIP: unshare is not installed"; exit 0; }
if [ -z "${ZINTARA_E2E_OWN_MOUNTS:-}" ]; then
    unshare --mount --propagation private true 2>/dev/null || { echo "SKIP: no mount namespace here"; exit 0; }
    exec env ZINTARA_E2E_OWN_MOUNTS=1 unshare --mount --propagation private bash "$0" "$@"
fi
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
e2e_begin "$@" xdotool xwininfo import convert

# ---- the directories, the icons and the two FUSE file systems ---------------------------
RED=200,40,40
GREEN=30,190,60
BLUE=40,60,230
YELLOW=230,200,20
ORANGE=240,130,20
icons() {  # directory, "r,g,b", count
    mkdir -p "$1"
    local i
    for i in $(seq "$3"); do e2e_icon "$1/i$i.ico" "rgb($2)"; done
}
icons "$work/local/a" "$RED" 3
icons "$work/local/b" "$GREEN" 3
icons "$prog" "$BLUE" 2
icons "$work" "$ORANGE" 2
icons "$work/srv-saved" "$YELLOW" 3
icons "$work/srv-saved/icons" "$YELLOW" 3
mkdir -p "$work/srv-other/files" "$work/other" "$work/saved"
icons "$work/srv-other/files" "$RED" 1

fs_pids=()
# Mounts slowfs.py of $1 at $2 with control file $3.
mount_slowfs() {
    echo "stall=none" > "$3"
    "$py" "$here/slowfs.py" "$1" "$2" "$3" >> "$OUT/slowfs.log" 2>&1 &
    fs_pids+=($!)
    local i
    for i in $(seq 100); do mountpoint -q "$2" && return 0; sleep 0.1; done
    echo "SKIP: the FUSE file system could not be mounted here: $(tail -n 3 "$OUT/slowfs.log")"; exit 0
}
# The servers answer again, so that no thread of a program stays inside a call; then the
# file systems go before the shared clean-up waits for what the run started.
stop_all() {
    echo "stall=none" > "$work/ctl-other"
    echo "stall=none" > "$work/ctl-saved"
    local p
    for p in "${e2e_pids[@]}"; do kill "$p" 2>/dev/null; done
    sleep 0.5
    umount -l "$work/other" 2>/dev/null; umount -l "$work/saved" 2>/dev/null
    for p in "${fs_pids[@]}"; do kill "$p" 2>/dev/null; done
    e2e_cleanup
}
trap stop_all EXIT
mount_slowfs "$work/srv-other" "$work/other" "$work/ctl-other"
mount_slowfs "$work/srv-saved" "$work/saved" "$work/ctl-saved"
stall() { printf 'stall=%s\n' "$2" > "$work/ctl-$1"; }  # other|saved, none|reads|all

# ---- reading the window --------------------------------------------------------------------
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
gone_or_zombie() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
    [ -z "$state" ] || [ "$state" = Z ] || [ "$state" = X ]
}
# Starts the program with Last Dir $1; waits at most 30 s for its window: sets $pid, $main
# and $took (seconds to the window).
start() {
    printf '[App]\r\nLast Dir=%s\r\n' "$1" > "$prog/zintar.ini"
    local t0 i
    t0=$(now)
    (cd "$work" && exec "$prog/zintara") >> "$OUT/zintara.log" 2>&1 &
    pid=$!
    e2e_pids+=($pid)
    main=
    for i in $(seq 300); do
        main=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Zintara$' 2>/dev/null | head -n 1)
        [ -n "$main" ] && break
        sleep 0.1
    done
    took=$(since "$t0")
    [ -n "$main" ] || { e2e_shot "$OUT/no-window.png"; e2e_fail "no window within 30 s (Last Dir $1)"; }
    sleep 0.5
    e2e_origin "$main"
}
# Cell 0's colour: IconPicture at 2760, 300 twips inside a one-pixel border, the cell at 70.
cell0() { e2e_grab "$1"; e2e_pixels "$((OX + 184 + 1 + 5 + 16)),$((OY + 20 + 1 + 5 + 16))"; }
wait_cell0() {  # colour, screenshot name; at most 20 s
    local c i
    for i in $(seq 100); do
        c=$(cell0 "$2")
        [ "$c" = "$1" ] && return 0
        sleep 0.2
    done
    echo "cell 0 shows $c, want $1" >&2
    return 1
}
keys() { xdotool windowactivate --sync "$main" >/dev/null 2>&1; xdotool key --clearmodifiers --delay 120 "$@"; }
# Alt+Q until the program's window is gone and its process is done (a thread of it may
# stay inside a stalled call until the server answers); at most 30 s.
quit() {
    local t0 i
    t0=$(now)
    for i in $(seq 300); do
        if [ $((i % 10)) = 1 ]; then
            keys alt+q
        fi
        gone_or_zombie "$pid" && ! xdotool search --onlyvisible --name '^Zintara$' >/dev/null 2>&1 && break
        sleep 0.1
    done
    gone_or_zombie "$pid" || e2e_fail "$1: Alt+Q did not end the program within 30 s"
    echo "$1: ended $(since "$t0") s after the first Alt+Q"
}

# ---- another volume stalled ------------------------------------------------------------------
stall other all
start "$work/local/a"
echo "another volume stalled: the window appeared after $took s"
check 'wait_cell0 "$RED" other-stalled-start' "with another volume stalled the window does not show $work/local/a"
# Up to local, then down to b: Alt+D, Up, Enter; Down, Down, Enter.
keys alt+d Up Return
sleep 1
keys Down Down Return
check 'wait_cell0 "$GREEN" other-stalled-moved' "with another volume stalled, moving to $work/local/b did not show its icons"
quit "another volume stalled"
check '[ "$(e2e_last_dir "$prog/zintar.ini")" = "$work/local/b" ]' "another volume stalled: Last Dir is $(e2e_last_dir "$prog/zintar.ini")"

# ---- Last Dir on a stalled volume ---------------------------------------------------------------
stall saved all
start "$work/saved/icons"
echo "Last Dir on a stalled volume: the window appeared after $took s"
check 'wait_cell0 "$BLUE" saved-stalled-start' "with Last Dir stalled the window does not show the program's directory"
quit "Last Dir on a stalled volume"
check '[ "$(e2e_last_dir "$prog/zintar.ini")" = "$work/saved/icons" ]' "a stalled Last Dir was not kept: $(e2e_last_dir "$prog/zintar.ini")"

start "$work/saved/icons"
check 'wait_cell0 "$BLUE" saved-stalled-again' "started again with Last Dir stalled, the window does not show the program's directory"
t0=$(now)
stall saved none
check 'wait_cell0 "$YELLOW" saved-answers' "once its volume answered the saved directory was not shown"
echo "Last Dir on a stalled volume: shown $(since "$t0") s after its volume answered"
quit "the saved directory shown late"
check '[ "$(e2e_last_dir "$prog/zintar.ini")" = "$work/saved/icons" ]' "after the late start Last Dir is $(e2e_last_dir "$prog/zintar.ini")"

# ---- a directory whose reads stall ----------------------------------------------------------------
stall saved reads
start "$work/saved"
echo "reads stalled: the window appeared after $took s"
quit "reads stalled"
check '[ "$(e2e_last_dir "$prog/zintar.ini")" = "$work/saved" ]' "Quit during stalled reads saved $(e2e_last_dir "$prog/zintar.ini")"

start "$work/saved"
t0=$(now)
# The page waits for its first picture, then gives up: cell 0 shows the load-error picture
# (red words on the white of an empty cell).
cell0_drawn() {
    local points="" x y
    for y in $(seq 0 31); do for x in $(seq 0 31); do
        points+=" $((OX + 184 + 1 + 5 + x)),$((OY + 20 + 1 + 5 + y))"
    done; done
    e2e_grab "$1"
    # shellcheck disable=SC2086
    e2e_pixels $points | tr ' ' '\n' | grep -vc '^255,255,255$'
}
gave_up=
for i in $(seq 100); do
    [ "$(cell0_drawn page-waits)" -gt 20 ] && { gave_up=1; break; }
    sleep 0.2
done
check '[ -n "$gave_up" ]' "the page of the directory whose reads stall did not stop waiting"
echo "reads stalled: the page stopped waiting $(since "$t0") s after the window appeared"
# The directory above the volume's root is the work directory, with its own icons.
t0=$(now)
keys alt+d Up Return
check 'wait_cell0 "$ORANGE" left-stalled' "the directory list did not lead out of the directory whose reads stall"
echo "reads stalled: left for the directory above $(since "$t0") s after the keys"
quit "left a stalled directory"
check '[ "$(e2e_last_dir "$prog/zintar.ini")" = "$work" ]' "after leaving the stalled directory Last Dir is $(e2e_last_dir "$prog/zintar.ini")"

stall saved none
[ "$failures" = 0 ] || e2e_fail "$failures checks failed (screenshots in $OUT)"
echo "stalled volumes e2e passed"
