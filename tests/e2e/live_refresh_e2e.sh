#!/usr/bin/env bash
# The real program while other programs change the directory it shows:
# - busy: another process adds an icon every 50 ms, and the only subdirectory is on a slow
#   FUSE file system (tests/e2e/slowfs.py, 0.3 s a call); Alt+D, Down, Enter opens that
#   subdirectory, and no bad-file window comes up on its own;
# - a file written in two halves 1.5 s apart: no bad-file window comes up, and once whole
#   its cell shows its picture;
# - `zintara FILE.ico` resized the moment it maps, also at QT_SCALE_FACTOR=1.5: FILE is
#   still the selected icon (Copy puts its name on the clipboard), and the bad-file window
#   of the directory comes up once.
#
# Arguments: the program's directory (bin), an output directory for screenshots.
set -u
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
e2e_begin "$@" xdotool xwininfo xclip import convert

bad_windows() { xdotool search --onlyvisible --name '^Bad File List$' 2>/dev/null | wc -l; }
# Ends the program by Alt+Q, or (a modal window in the way) counts a failure and ends it.
quit() {
    e2e_quit "$1" "$2" && return 0
    e2e_failed "Alt+Q did not end the program ($3)"
    kill "$2" 2>/dev/null
    e2e_wait_gone "$2" 50
}
start() {
    printf '[App]\r\nLast Dir=%s\r\n' "$1" > "$prog/zintar.ini"
    shift
    (cd "$work" && exec "$@") >> "$OUT/zintara.log" 2>&1 &
    pid=$!
    e2e_pids+=($pid)
}

# ---- a file written in two halves ------------------------------------------------------
shown="$work/halves"
mkdir -p "$shown"
e2e_icon "$shown/a0.ico" "#ff0000"
e2e_icon "$shown/a1.ico" "#00ff00"
e2e_icon "$work/whole.ico" "#0000ff"
start "$shown" "$prog/zintara"
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
sleep 1
e2e_origin "$main"
size=$(stat -c %s "$work/whole.ico")
half=$((size / 2))
(
    head -c "$half" "$work/whole.ico" > "$shown/b.ico"
    sleep 1.5
    tail -c +"$((half + 1))" "$work/whole.ico" >> "$shown/b.ico"
) &
writer=$!
popped=0
for _ in $(seq 40); do
    [ "$(bad_windows)" -gt 0 ] && { popped=1; e2e_grab "halves-bad-window"; break; }
    sleep 0.1
done
wait "$writer"
# Cell 2: b.ico, after a0 and a1.
e2e_cell 2
seen=""
for _ in $(seq 50); do
    e2e_grab
    seen=$(e2e_pixels "$CXY")
    [ "$seen" = "0,0,255" ] && break
    sleep 0.1
done
[ "$(bad_windows)" -gt 0 ] && popped=1
e2e_grab "halves-after"
check '[ "$popped" = 0 ]' "a bad-file window came up by itself for a file being written"
check '[ "$seen" = "0,0,255" ]' "the file written in two halves does not show its picture (cell 2 is $seen)"
quit "$main" "$pid" "file written in halves"

# ---- zintara FILE.ico, resized at once -------------------------------------------------
icons="$work/many"
mkdir -p "$icons"
for i in $(seq -w 0 59); do cp "$work/whole.ico" "$icons/i$i.ico"; done
echo "not an icon" > "$icons/a-bad.ico"
# Copies the selected icon's name through the question box; prints the clipboard.
copy_selected() {
    local q
    echo -n "untouched" | xclip -selection clipboard
    e2e_keys "$1" alt+c
    q=$(e2e_other_window '^Zintara$' "$1" 50) || { echo "no question"; return; }
    sleep 0.3
    e2e_keys "$q" Return
    sleep 0.5
    xclip -o -selection clipboard
}
for scale in 1 1.5; do
    start "$work" env QT_SCALE_FACTOR=$scale "$prog/zintara" "$icons/i45.ico"
    main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window at scale $scale"
    # As a tiling desktop does: a new size the moment the window maps.
    xdotool windowsize "$main" 900 640 2>/dev/null
    windows=0
    shown_ids=" "
    for _ in $(seq 40); do
        for id in $(xdotool search --onlyvisible --name '^Bad File List$' 2>/dev/null); do
            case "$shown_ids" in *" $id "*) continue ;; esac
            shown_ids="$shown_ids$id "
            windows=$((windows + 1))
            sleep 0.3
            e2e_keys "$id" Return
        done
        sleep 0.1
    done
    xdotool windowsize "$main" 760 560 2>/dev/null
    sleep 1.5
    [ "$(bad_windows)" -gt 0 ] && windows=$((windows + 1))
    e2e_grab "start-icon-scale-$scale"
    clip=$(copy_selected "$main")
    check '[ "$clip" = "$icons/i45.ico" ]' "at scale $scale the selected icon after the resizes is '$clip', want i45.ico"
    check '[ "$windows" = 1 ]' "at scale $scale the bad-file window came up $windows times, want once"
    quit "$main" "$pid" "scale $scale"
done

# ---- a busy directory with a slow subdirectory -----------------------------------------
if [ "$(id -u)" -ne 0 ] || [ ! -c /dev/fuse ] || ! "$py" -c 'import fusepy' 2>/dev/null; then
    echo "SKIP (busy directory): mounting the test's FUSE file system needs root, /dev/fuse and python3-fusepy"
else
    busy="$work/busy"
    src="$work/server"
    ctl="$work/control"
    mkdir -p "$busy/slow" "$src"
    for i in $(seq -w 0 11); do cp "$work/whole.ico" "$src/s$i.ico"; done
    printf 'delay=0.3\nspare=statfs\n' > "$ctl"
    "$py" "$here/slowfs.py" "$src" "$busy/slow" "$ctl" > "$OUT/slowfs.log" 2>&1 &
    fs_pid=$!
    stop_fs() {
        if mountpoint -q "$busy/slow" 2>/dev/null; then
            umount "$busy/slow" 2>/dev/null || umount -l "$busy/slow" 2>/dev/null
        fi
        kill "$fs_pid" 2>/dev/null
        e2e_cleanup
    }
    trap stop_fs EXIT
    for _ in $(seq 100); do mountpoint -q "$busy/slow" && break; sleep 0.1; done
    if ! mountpoint -q "$busy/slow"; then
        echo "SKIP (busy directory): the FUSE file system could not be mounted: $(tail -n 3 "$OUT/slowfs.log")"
    else
        # A full page of large icons, so that every reload takes its time, as a real
        # collection's does.
        convert -size 256x256 xc:"#0000ff" "$work/large.ico" 2>/dev/null || cp "$work/whole.ico" "$work/large.ico"
        for i in $(seq -w 0 399); do cp "$work/large.ico" "$busy/f$i.ico"; done
        start "$busy" "$prog/zintara"
        main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window in the busy directory"
        xdotool windowsize "$main" 1200 950 2>/dev/null
        sleep 3
        ( n=0; while :; do cp "$work/large.ico" "$busy/w$(printf %05d $n).ico"; n=$((n + 1)); sleep 0.05; done ) &
        writer=$!
        e2e_pids+=($writer)
        sleep 1
        # Typed at an ordinary pace, as a person would.
        E2E_KEY_DELAY=250 e2e_keys "$main" alt+d Down Return
        opened=no
        for _ in $(seq 300); do
            [ "$(readlink "/proc/$pid/cwd")" = "$busy/slow" ] && { opened=yes; break; }
            sleep 0.1
        done
        popped=$(bad_windows)
        e2e_grab "busy"
        kill "$writer" 2>/dev/null
        check '[ "$opened" = yes ]' "Alt+D, Down, Enter in the busy directory did not open the slow subdirectory (shown: $(readlink "/proc/$pid/cwd"))"
        check '[ "$popped" = 0 ]' "a bad-file window came up in the busy directory"
        quit "$main" "$pid" "busy directory"
    fi
fi

rm -rf "$work" 2>/dev/null
[ "$failures" = 0 ] || e2e_fail "$failures checks failed (screenshots in $OUT)"
echo "live refresh e2e passed"
