#!/usr/bin/env bash
# The bad-file window tells each bad file once per visit of a directory: in a directory
# with unreadable icons the real program shows it at the first load only, however often
# the main window is then minimized, restored, maximized, restored again and resized (also
# below its minimum size); leaving the directory and coming back shows it once more.
#
# Arguments: the program's directory (bin), an output directory for screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_begin "$@" openbox xdotool xwininfo xprop import
icons="$work/icons"
mkdir -p "$icons/sub"
for c in red green blue yellow; do e2e_icon "$icons/$c.ico" "$c"; done
echo "not an icon" > "$icons/broken.ico"
echo "neither" > "$icons/damaged.ico"
printf '[App]\r\nLast Dir=%s\r\n' "$icons" > "$prog/zintar.ini"


# Every bad-file window seen so far, by window id; a new one is counted and closed.
seen=" "
windows=0
close_bad() {
    local id i
    for i in $(seq 30); do
        xdotool windowactivate --sync "$1" >/dev/null 2>&1
        xdotool key --clearmodifiers Return >/dev/null 2>&1
        sleep 0.3
        xdotool search --onlyvisible --name '^Bad File List$' 2>/dev/null | grep -qx "$1" || return 0
    done
    return 1
}
# Looks for bad-file windows for $1 tenths of a second after step $2.
count_bad() {
    local id i
    for i in $(seq "$1"); do
        for id in $(xdotool search --onlyvisible --name '^Bad File List$' 2>/dev/null); do
            case "$seen" in *" $id "*) continue ;; esac
            seen="$seen$id "
            windows=$((windows + 1))
            echo "bad-file window $windows after: $2"
            e2e_shot "$OUT/bad-file-window-$windows.png"
            close_bad "$id" || e2e_fail "the bad-file window $id does not close"
        done
        sleep 0.1
    done
}
state() { xprop -id "$main" _NET_WM_STATE 2>/dev/null; }
client_width() { e2e_origin "$main"; echo "$OW"; }

(cd "$work" && exec "$prog/zintara") > "$OUT/zintara.log" 2>&1 &
pid=$!
e2e_pids+=($pid)
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
count_bad 50 "the first load"
check '[ "$windows" = 1 ]' "the first load showed $windows bad-file windows, want 1"

# Minimized: nothing is reloaded, so nothing pops up over the icon.
xdotool windowminimize --sync "$main" 2>/dev/null || xdotool windowminimize "$main"
sleep 1
check 'state | grep -q _NET_WM_STATE_HIDDEN' "the main window is not minimized: $(state)"
count_bad 15 "minimizing"
e2e_shot "$OUT/minimized.png"

# Restored: the grid is reloaded, its bad files were told already.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowmap "$main"
sleep 1
check '! state | grep -q _NET_WM_STATE_HIDDEN' "the main window was not restored: $(state)"
count_bad 15 "restoring"

# Maximized by a double click on the title bar, and back the same way.
e2e_frame "$main"
normal_width=$(client_width)
xdotool mousemove $((FX + FW / 2)) $((FY + 8)) click --repeat 2 --delay 80 1
sleep 1.5
check '[ "$(client_width)" -gt 1000 ]' "a double click on the title bar did not maximize: width $(client_width)"
count_bad 15 "maximizing"
e2e_shot "$OUT/maximized.png"
xdotool mousemove $((FW / 2)) 8 click --repeat 2 --delay 80 1
sleep 1.5
check '[ "$(client_width)" = "$normal_width" ]' "a second double click did not restore: width $(client_width)"
count_bad 15 "restoring from maximized"

# Resized a few times, the last time below the minimum size.
for size in "560 300" "620 360" "500 280" "200 120"; do
    xdotool windowsize "$main" $size
    sleep 0.7
    count_bad 8 "resizing to $size"
done
e2e_shot "$OUT/after-resizing.png"
check '[ "$windows" = 1 ]' "$windows bad-file windows after minimizing, restoring, maximizing and resizing, want 1"
kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended"

# Leaving the directory and coming back is a new visit: the window shows once more.
E2E_KEY_DELAY=100
e2e_keys "$main" alt+d Down Return
sleep 1
check '[ "$(readlink /proc/$pid/cwd)" = "$icons/sub" ]' "Enter on sub opened $(readlink /proc/$pid/cwd)"
count_bad 10 "opening sub"
e2e_keys "$main" alt+d Up Return
sleep 1
check '[ "$(readlink /proc/$pid/cwd)" = "$icons" ]' "Enter on the parent opened $(readlink /proc/$pid/cwd)"
count_bad 30 "coming back"
check '[ "$windows" = 2 ]' "coming back to the directory showed $((windows - 1)) bad-file windows, want 1"

e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the program"
rm -rf "$work"
[ "$failures" = 0 ] || e2e_fail "$failures checks failed (screenshots in $OUT)"
echo "bad file once e2e passed"
