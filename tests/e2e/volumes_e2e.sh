#!/usr/bin/env bash
# The real program under Xvfb and openbox with real volumes (loop-mounted ext2 images)
# mounted and unmounted while it runs:
#  - a volume unmounted after the drive list was filled, chosen with the keyboard, gives
#    "Error on drive ..." and the previous drive comes back, with the directory as the user
#    saw it (a path through a symbolic link into another volume stays that path);
#  - a volume mounted while the program runs is in the list when the list is opened;
#  - walking up out of a volume in the directory list puts the drive list on the volume of
#    the directory shown.
# Mounting needs root: the run is skipped without it.
#
# Arguments: the program's directory (bin), an output directory for screenshots.
set -u
E2E_BIN=$1
OUT=$2
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
if [ "$(id -u)" != 0 ]; then
    echo "SKIP: mounting volumes needs root"; exit 0
fi
for tool in mkfs.ext2 mount umount unshare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 0; }
done
# The run mounts in a mount namespace of its own: runs side by side never see each other's
# volumes, and whatever is left mounted goes with the namespace.
if [ -z "${ZINTARA_E2E_OWN_MOUNTS:-}" ]; then
    unshare --mount --propagation private true 2>/dev/null || { echo "SKIP: no mount namespace here"; exit 0; }
    exec env ZINTARA_E2E_OWN_MOUNTS=1 unshare --mount --propagation private bash "$0" "$@"
fi
# Copies of other runs' volumes came along when the namespace was made: gone here only.
for m in $(awk '$5 ~ "^/~zintara-e2e-" {print $5}' /proc/self/mountinfo); do umount -l "$m"; done
. "$(dirname "$0")/lib.sh"
for tool in xdotool xwininfo import convert python3; do
    command -v "$tool" >/dev/null 2>&1 || e2e_fail "$tool is missing (scripts/install-deps.sh)"
done

work=$(mktemp -d)
# The volumes are mounted at the top of the tree under names that sort after every other
# mount point, so that End in the drive list reaches the one that comes and goes.
keep="/~zintara-e2e-$$-a"
gone="/~zintara-e2e-$$-b"
cleanup_volumes() {
    umount -l "$gone" 2>/dev/null; umount -l "$keep" 2>/dev/null
    rmdir "$gone" "$keep" 2>/dev/null
    rm -rf "$work"
}
trap 'e2e_cleanup; cleanup_volumes' EXIT
mkdir -p "$keep" "$gone"
for v in keep gone; do
    dd if=/dev/zero of="$work/$v.img" bs=1M count=4 status=none
    mkfs.ext2 -q -L "zt$v" "$work/$v.img" || e2e_fail "mkfs.ext2 failed"
done
mount -o loop "$work/keep.img" "$keep" || { echo "SKIP: loop devices cannot be mounted here"; exit 0; }
mount -o loop "$work/gone.img" "$gone" || e2e_fail "the second volume cannot be mounted"

# Icons of one colour: green ones in a directory of the volume that stays, reached through
# a symbolic link on the root volume; blue ones at the top of the volume that comes and goes.
e2e_python - "$keep" "$gone" <<'EOF'
import os, sys
from pixels import solid_ico as icon
os.makedirs(sys.argv[1] + '/sub')
for i in range(3):
    icon(f'{sys.argv[1]}/sub/g{i}.ico', (30, 200, 60))
    icon(f'{sys.argv[2]}/b{i}.ico', (40, 60, 230))
EOF
ln -s "$keep/sub" "$work/link"

e2e_start_display
prog="$work/program"
e2e_program_dir "$prog"

# Cell 0's colour on the last screenshot.
cell0() { e2e_cell 0; e2e_pixels "$CXY"; }
# Which row of the drive list (120, 2400 twips, 2355 wide) is the current one: the list is
# opened (which reads the volumes again), the highlighted row found by its colour, and the
# list closed again. Prints the row's index (0 for the first).
drive_row() {
    local y try
    for try in 1 2 3; do
        xdotool windowactivate --sync "$main" >/dev/null 2>&1
        xdotool mousemove "$((OX + 8 + 80))" "$((OY + 160 + 10))" click 1
        sleep 0.8
        e2e_grab "$1"
        y=$(e2e_pixels row "$((OX + 8 + 3))" "$((OY + 60))" 300)
        [ -n "$y" ] && break
    done
    xdotool key --clearmodifiers Escape
    sleep 0.3
    echo "$y"
}
wait_cell0() {  # waits until cell 0 shows colour $1
    local c
    for _ in $(seq 30); do
        e2e_grab "$2"; c=$(cell0)
        [ "$c" = "$1" ] && return 0
        sleep 0.2
    done
    echo "cell 0 shows $c" >&2
    return 1
}
GREEN=30,200,60
BLUE=40,60,230

start() {
    (cd "$work" && exec "$prog/zintara") >> "$OUT/zintara.log" 2>&1 &
    pid=$!
    e2e_pids+=($pid)
    main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
    sleep 1
    e2e_origin "$main"
}

# ---- a volume gone since the list was filled ---------------------------------------------
printf '[App]\r\nLast Dir=%s\r\n' "$work/link" > "$prog/zintar.ini"
start
wait_cell0 "$GREEN" start-in-link || e2e_fail "the program did not open in $work/link"
check '[ "$(drive_row start-drive)" = 0 ]' "at the start the drive list does not show / for $work/link"

umount "$gone" || e2e_fail "cannot unmount $gone"
err=
for _ in 1 2 3; do
    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    xdotool key --clearmodifiers alt+r   # the drive list, not opened
    sleep 0.3
    xdotool key --clearmodifiers End
    err=$(e2e_other_window '^Error$' "$main" 50) && break
done
[ -n "$err" ] || { e2e_grab no-drive-error; e2e_fail "choosing the unmounted volume gave no drive error"; }
sleep 0.5
e2e_grab drive-error
for _ in 1 2 3; do
    xdotool key --window "$err" --clearmodifiers Return
    sleep 0.5
    xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1 || break
done
check 'wait_cell0 "$GREEN" after-drive-error' "after the drive error the grid no longer shows $work/link"
check '[ "$(drive_row after-drive-error-drive)" = 0 ]' "after the drive error the drive list does not show the previous drive"
e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the program"
saved=$(e2e_last_dir "$prog/zintar.ini")
check '[ "$saved" = "$work/link" ]' "after the drive error Last Dir is $saved, want $work/link"

# ---- a volume mounted while the program runs; walking up out of it -----------------------
start
wait_cell0 "$GREEN" second-start || e2e_fail "the second run did not open in $work/link"
mount -o loop "$work/gone.img" "$gone" || e2e_fail "cannot mount $gone again"
# Opening the list reads the volumes again; End highlights the last one, a click takes it.
row=
for try in 1 2 3; do
    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    xdotool mousemove "$((OX + 8 + 80))" "$((OY + 160 + 10))" click 1
    sleep 0.8
    e2e_grab drive-list-open
    [ -n "$(e2e_pixels row "$((OX + 8 + 3))" "$((OY + 60))" 300)" ] || continue
    # End may be lost on a busy machine: press it until the highlight is off the first row.
    for _ in 1 2 3; do
        xdotool key --clearmodifiers End
        sleep 0.3
        e2e_grab drive-list-last
        [ "$(e2e_pixels row "$((OX + 8 + 3))" "$((OY + 60))" 300)" -ge 1 ] 2>/dev/null && break
    done
    row=$(e2e_pixels highlight "$((OX + 8 + 40))" "$((OY + 60))" 400)
    [ -n "$row" ] && break
done
[ -n "$row" ] || e2e_fail "the drive list did not open"
xdotool mousemove "$((OX + 8 + 40))" "$row" click 1
check 'wait_cell0 "$BLUE" on-new-volume' "the volume mounted during the run could not be chosen from the list"
row=$(drive_row on-new-volume-drive)
check '[ "$row" -ge 2 ] 2>/dev/null' "the drive list does not show the new volume (row $row)"

# Up to / in the directory list: its first row, opened with a double click.
xdotool mousemove "$((OX + 8 + 30))" "$((OY + 20 + 10))" click --repeat 2 --delay 80 1
sleep 1
check '[ "$(drive_row walked-up-drive)" = 0 ]' "after walking up to / the drive list still shows the volume"
e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the second run"
saved=$(e2e_last_dir "$prog/zintar.ini")
check '[ "$saved" = "/" ]' "after walking up Last Dir is $saved, want /"

[ "$failures" = 0 ] || e2e_fail "$failures checks failed (screenshots in $OUT)"
echo "volumes e2e passed"
