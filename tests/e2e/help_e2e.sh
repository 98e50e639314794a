#!/usr/bin/env bash
# The real help viewer: the main window's Help opens zintar.hlp at its contents in one
# viewer window that later requests reuse; a topic by number, the quit request, and the
# viewer's own page for a missing file.
set -u
. "$(dirname "$0")/lib.sh"
e2e_begin "$@"
[ -x "$prog/zintara-help" ] || e2e_fail "zintara-help is not beside the program"
[ -f "$prog/zintar.hlp" ] || e2e_fail "zintar.hlp is not beside the program"

viewers() { pgrep -f -- "^$prog/zintara-help " | wc -l; }
window_name() { xdotool getwindowname "$1" 2>/dev/null; }
# Waits until window $1 is named $2.
wait_name() {
    local i
    for i in $(seq 50); do
        [ "$(window_name "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# The main window's Help button (Alt+H) opens the contents.
(cd "$work" && exec "$prog/zintara") &
main=$!
e2e_pids+=($main)
mainwin=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
sleep 0.5
xdotool windowactivate --sync "$mainwin" key --clearmodifiers alt+h
help=$(e2e_wait_window '^Contents - Zintara Help$') || e2e_fail "Alt+H opened no help window at the contents"
sleep 0.5
e2e_shot "$OUT/contents.png"
[ "$(viewers)" -eq 1 ] || e2e_fail "$(viewers) viewers after the first Help"
viewer=$(pgrep -f -- "^$prog/zintara-help " | head -n 1)
e2e_pids+=($viewer)
[ "$(readlink "/proc/$viewer/cwd")" = "$prog" ] || e2e_fail "the viewer runs in $(readlink /proc/$viewer/cwd)"

# Alt+Left in the viewer goes back after a link; a second Help reuses the window.
"$prog/zintara-help" zintar.hlp 1 200 || e2e_fail "the second request did not reach the open viewer"
wait_name "$help" "The Bad File List - Zintara Help" || e2e_fail "topic 200 not shown: $(window_name "$help")"
e2e_shot "$OUT/topic-200.png"
xdotool windowactivate --sync "$help" key --clearmodifiers alt+Left
wait_name "$help" "Contents - Zintara Help" || e2e_fail "Alt+Left did not go back: $(window_name "$help")"
xdotool windowactivate --sync "$mainwin" key --clearmodifiers alt+h
sleep 1
[ "$(viewers)" -eq 1 ] || e2e_fail "$(viewers) viewers after the second Help"

# Esc closes the viewer; the program goes on.
xdotool windowactivate --sync "$help" key --clearmodifiers Escape
e2e_wait_gone "$viewer" || e2e_fail "Esc did not close the viewer"
kill -0 "$main" 2>/dev/null || e2e_fail "the program ended with its help window"

# The quit request closes an open viewer; with none open it ends at once.
"$prog/zintara-help" zintar.hlp 1 200 &
viewer=$!
e2e_pids+=($viewer)
e2e_wait_window '^The Bad File List - Zintara Help$' >/dev/null || e2e_fail "no window for topic 200"
"$prog/zintara-help" zintar.hlp 2 0 || e2e_fail "the quit request failed"
e2e_wait_gone "$viewer" || e2e_fail "the quit request left the viewer open"
timeout 20 "$prog/zintara-help" zintar.hlp 2 0 || e2e_fail "a quit request with no viewer open did not end"

# A missing file is told in the viewer's own window.
rm "$prog/zintar.hlp"
"$prog/zintara-help" zintar.hlp 3 0 &
viewer=$!
e2e_pids+=($viewer)
e2e_wait_window '^Help file not found - Zintara Help$' >/dev/null || e2e_fail "a missing file was not told"
sleep 0.3
e2e_shot "$OUT/missing-file.png"

xdotool windowactivate --sync "$mainwin" key --clearmodifiers alt+q
e2e_wait_gone "$main" || e2e_fail "Alt+Q did not end the program"
rm -rf "$work"
echo "PASS"
