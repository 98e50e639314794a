#!/usr/bin/env bash
# A user's session with the real program: open a directory of icons, move the selection
# with the keys, copy the selected file name (answering the question), walk to another
# directory with the directory list, look at the About window, quit with Alt+Q; then start
# again, move up a directory and close the window through the window manager. The
# directory shown last is saved each time.
set -u
. "$(dirname "$0")/lib.sh"
command -v xclip >/dev/null || { echo "SKIP: xclip is not installed"; exit 0; }
e2e_begin "$@"
icons="$work/my icons"
mkdir -p "$icons/next" "$work/elsewhere"
for c in red green blue; do e2e_icon "$icons/$c.ico" "$c"; done
for c in yellow cyan; do e2e_icon "$icons/next/$c.ico" "$c"; done
printf '[App]\r\nLast Dir=%s\r\n' "$icons" > "$prog/zintar.ini"

cwd_of() { readlink "/proc/$1/cwd"; }
# Waits until the current directory of process $1 is $2.
wait_cwd() {
    local i
    for i in $(seq 50); do
        [ "$(cwd_of "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# ---- first run: open the saved directory --------------------------------------------
(cd "$work/elsewhere" && exec "$prog/zintara") &
pid=$!
e2e_pids+=($pid)
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
sleep 1
wait_cwd "$pid" "$icons" || e2e_fail "opened in $(cwd_of "$pid"), not $icons"
e2e_shot "$OUT/main-window.png"

# The grid: Alt+I focuses it, the first icon (blue) is selected; Down selects green.
e2e_keys "$main" alt+i Down
sleep 0.3
e2e_shot "$OUT/main-window-selected.png"

# Copy: Alt+C asks; the question box is a second window titled "Zintara".
echo -n "untouched" | xclip -selection clipboard
e2e_keys "$main" alt+c
question=$(e2e_other_window '^Zintara$' "$main") || e2e_fail "Alt+C asked no question"
sleep 0.5
e2e_shot "$OUT/question.png"
# Answering No leaves the clipboard alone.
e2e_keys "$question" alt+n
sleep 0.5
[ "$(xclip -o -selection clipboard)" = "untouched" ] || e2e_fail "No changed the clipboard to $(xclip -o -selection clipboard)"
# Yes (Return presses the default button, Yes) copies the full name.
e2e_keys "$main" alt+c
question=$(e2e_other_window '^Zintara$' "$main") || e2e_fail "the second Alt+C asked no question"
sleep 0.3
e2e_keys "$question" Return
sleep 0.5
clip=$(xclip -o -selection clipboard)
[ "$clip" = "$icons/green.ico" ] || e2e_fail "clipboard holds '$clip', want '$icons/green.ico'"
# Alt+Y answers Yes too, and the key moved the selection on to red.
e2e_keys "$main" alt+i Down alt+c
question=$(e2e_other_window '^Zintara$' "$main") || e2e_fail "the third Alt+C asked no question"
sleep 0.3
e2e_keys "$question" alt+y
sleep 0.5
clip=$(xclip -o -selection clipboard)
[ "$clip" = "$icons/red.ico" ] || e2e_fail "clipboard holds '$clip', want '$icons/red.ico'"

# The directory list: Alt+D focuses it on the open directory; Down highlights "next",
# Enter opens it.
e2e_keys "$main" alt+d Down Return
wait_cwd "$pid" "$icons/next" || e2e_fail "Enter in the directory list opened $(cwd_of "$pid")"
sleep 0.5
e2e_shot "$OUT/main-window-next.png"
e2e_keys "$main" alt+i alt+c
question=$(e2e_other_window '^Zintara$' "$main") || e2e_fail "no question in the new directory"
e2e_keys "$question" Return
sleep 0.5
clip=$(xclip -o -selection clipboard)
[ "$clip" = "$icons/next/cyan.ico" ] || e2e_fail "clipboard holds '$clip' in the new directory"

# About: Alt+A opens it; Return closes it; again, and Escape closes it.
for close in Return Escape; do
    e2e_keys "$main" alt+a
    about=$(e2e_wait_window '^About - Zintara$') || e2e_fail "Alt+A opened no About window"
    sleep 0.5
    [ "$close" = Return ] && e2e_shot "$OUT/about.png"
    geometry=$(xdotool getwindowgeometry "$about" | awk '/Geometry/{print $2}')
    [ "$geometry" = "457x345" ] || e2e_fail "About window is $geometry, want 457x345"
    e2e_keys "$about" "$close"
    for i in $(seq 30); do
        xdotool search --onlyvisible --name '^About - Zintara$' >/dev/null 2>&1 || break
        sleep 0.1
    done
    xdotool search --onlyvisible --name '^About - Zintara$' >/dev/null 2>&1 && e2e_fail "$close did not close the About window"
    kill -0 "$pid" 2>/dev/null || e2e_fail "closing the About window ended the program"
done

# Alt+Q ends the program; the directory shown last is saved.
e2e_keys "$main" alt+q
e2e_wait_gone "$pid" || e2e_fail "Alt+Q did not end the program"
[ "$(e2e_last_dir "$prog/zintar.ini")" = "$icons/next" ] || e2e_fail "Last Dir after Alt+Q: $(cat "$prog/zintar.ini")"

# ---- second run: up one directory, then close the window -----------------------------
(cd "$work/elsewhere" && exec "$prog/zintara") &
pid=$!
e2e_pids+=($pid)
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window on the second run"
sleep 1
wait_cwd "$pid" "$icons/next" || e2e_fail "second run opened $(cwd_of "$pid")"
# Up from the open directory highlights its parent; Enter opens it.
e2e_keys "$main" alt+d Up Return
wait_cwd "$pid" "$icons" || e2e_fail "the parent entry opened $(cwd_of "$pid")"
sleep 0.5
e2e_keys "$main" alt+F4
e2e_wait_gone "$pid" || e2e_fail "closing the window did not end the program"
[ "$(e2e_last_dir "$prog/zintar.ini")" = "$icons" ] || e2e_fail "Last Dir after closing: $(cat "$prog/zintar.ini")"

rm -rf "$work"
echo "user flow e2e passed"
