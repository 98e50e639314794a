#!/usr/bin/env bash
# Keys and texts of the real program under Xvfb: in the bad-file window Tab to Help and
# Enter opens the help and leaves the window open; in the main window Tab to Copy and Enter
# (or Space) asks the question, Enter answers Yes and the X clipboard gets the name as
# written, also for a path with "<b>" and "&lt;" in it and a 251-character file name; Tab to
# No and Enter answers No. A directory 20 levels deep keeps its entry in view in the
# directory list.
#
# Arguments: the program's directory (bin), an output directory for screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_begin "$@" openbox xdotool xwininfo xclip import convert python3
icons="$work/<b>tagged &amp; icons"
long=$(printf 'n%.0s' $(seq 247)).ico
mkdir -p "$icons"
e2e_icon "$icons/a&lt;1&gt;.ico" red
e2e_icon "$icons/$long" blue
echo "not an icon" > "$icons/<i>broken.ico"
printf '[App]\r\nLast Dir=%s\r\n' "$icons" > "$prog/zintar.ini"

E2E_KEY_DELAY=120
clip() { xclip -o -selection clipboard 2>/dev/null; }

(cd "$work" && exec "$prog/zintara") > "$OUT/zintara.log" 2>&1 &
pid=$!
e2e_pids+=($pid)

# ---- the bad-file window: Tab to Help, Enter ---------------------------------------------
bad=$(e2e_wait_window '^Bad File List$') || e2e_fail "no bad-file window for <i>broken.ico"
sleep 0.5
e2e_shot "$OUT/bad-file-window.png"
e2e_keys "$bad" Tab Return
help=$(e2e_wait_window '^The Bad File List - Zintara Help$') ||
    e2e_fail "Tab to Help and Enter opened no help at the bad-file topic"
viewer=$(pgrep -f -- "^$prog/zintara-help " | head -n 1)
[ -n "$viewer" ] && e2e_pids+=($viewer)
sleep 0.5
check 'xdotool search --onlyvisible --name "^Bad File List$" | grep -qx "$bad"' "Enter on Help closed the bad-file window"
# Enter with the focus on OK closes it.
e2e_keys "$bad" Tab Return
e2e_wait_closed '^Bad File List$' "$bad" || e2e_fail "Tab to OK and Enter did not close the bad-file window"
[ -n "$viewer" ] && kill "$viewer" 2>/dev/null

main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
sleep 0.5

# ---- Copy by Tab and Enter, a path with "<b>" and "&amp;" ---------------------------------
# The files are listed as "<i>broken.ico", "a&lt;1&gt;.ico" and the long name.
echo -n "untouched" | xclip -selection clipboard
e2e_keys "$main" alt+i Down Tab Return
question=$(e2e_other_window '^Zintara$' "$main") || e2e_fail "Tab to Copy and Enter asked no question"
sleep 0.7
e2e_shot "$OUT/copy-question-tags.png"
e2e_keys "$question" Return
e2e_wait_closed '^Zintara$' "$question" || e2e_fail "Enter did not answer the question"
sleep 0.3
check '[ "$(clip)" = "$icons/a&lt;1&gt;.ico" ]' "the clipboard holds '$(clip)', want '$icons/a&lt;1&gt;.ico'"

# Tab to No, Enter: No, the clipboard keeps its text.
echo -n "untouched" | xclip -selection clipboard
e2e_keys "$main" alt+i Tab Return
question=$(e2e_other_window '^Zintara$' "$main") || e2e_fail "the second Tab to Copy and Enter asked no question"
sleep 0.5
e2e_keys "$question" Tab Return
e2e_wait_closed '^Zintara$' "$question" || e2e_fail "Tab to No and Enter did not answer the question"
sleep 0.3
check '[ "$(clip)" = "untouched" ]' "Tab to No and Enter changed the clipboard to '$(clip)'"

# ---- Space on Copy, a 251-character file name ---------------------------------------------
e2e_keys "$main" alt+i Down Tab space
question=$(e2e_other_window '^Zintara$' "$main") || e2e_fail "Tab to Copy and Space asked no question"
sleep 0.7
e2e_shot "$OUT/copy-question-long-name.png"
e2e_keys "$question" Return
e2e_wait_closed '^Zintara$' "$question" || e2e_fail "Enter did not answer the question about the long name"
sleep 0.3
check '[ "$(clip)" = "$icons/$long" ]' "the clipboard holds '$(clip)', want the 251-character name"
e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the program"

# ---- a directory 20 levels deep -------------------------------------------------------------
deep="$work/deep"
for i in $(seq -w 1 20); do deep="$deep/level$i"; done
mkdir -p "$deep/child-a" "$deep/child-b"
printf '[App]\r\nLast Dir=%s\r\n' "$deep" > "$prog/zintar.ini"
(cd "$work" && exec "$prog/zintara") >> "$OUT/zintara.log" 2>&1 &
pid=$!
e2e_pids+=($pid)
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window in the deep directory"
sleep 1
e2e_keys "$main" alt+d
sleep 0.5
e2e_grab deep-directory
# The directory list (8, 20; 157 x 122 pixels in the client area): the current entry's
# highlight is in view, with text on it.
e2e_origin "$main"
verdict=$(e2e_pixels highlighted-text $((OX + 10)) $((OY + 22)) $((OX + 163)) $((OY + 140)))
check '[ "$verdict" = yes ]' "20 levels deep: $verdict"
e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the program in the deep directory"

rm -rf "$work"
[ "$failures" = 0 ] || e2e_fail "$failures checks failed (screenshots in $OUT)"
echo "keys and texts e2e passed"
