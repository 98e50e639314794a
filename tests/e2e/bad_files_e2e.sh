#!/usr/bin/env bash
# The real program under Xvfb and openbox, with icons written by icoutils' icotool: a page
# with unreadable files brings up the Bad File List window after the page is in place,
# modal over the main window (Alt+Q there does nothing), fixed in size, with its frames;
# Return closes it; each good icon shows its own colour in its cell, each unreadable one
# the load-error icon. In a directory of 40 icons a bad file on the second page brings
# the window up only when the scroll bar shows that page, and Alt+O closes it.
#
# Arguments: the program's directory (bin), an output directory for screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_begin "$@" icotool xdotool xwininfo xprop import convert python3
mkdir -p "$work/png" "$work/mixed" "$work/forty"

# Solid 32 x 32 PNGs, then icons of them by icotool; broken copies by hand.
e2e_python - "$work/png" <<'EOF'
import sys
from pixels import solid_png
d = sys.argv[1]
solid_png(f'{d}/red.png', (220, 30, 30)); solid_png(f'{d}/green.png', (30, 200, 60))
solid_png(f'{d}/blue.png', (40, 60, 230))
for i in range(40):
    solid_png(f'{d}/f{i:02d}.png', (10 + 6 * i, 200 - 4 * i, 60))
EOF
icotool -c -b 24 -o "$work/mixed/a-red.ico" "$work/png/red.png" || e2e_fail "icotool"
icotool -c -b 8 -o "$work/mixed/c-green.ico" "$work/png/green.png" || e2e_fail "icotool"
icotool -c --raw="$work/png/blue.png" -o "$work/mixed/e-blue.ico" || e2e_fail "icotool"
echo "not an icon" > "$work/mixed/b-text.ico"
head -c 100 "$work/mixed/a-red.ico" > "$work/mixed/d-truncated.ico"
for i in $(seq 0 39); do
    n=$(printf %02d "$i")
    icotool -c -b 24 -o "$work/forty/f$n.ico" "$work/png/f$n.png" || e2e_fail "icotool"
done
echo "broken" > "$work/forty/f30.ico"

# ---- a page with two unreadable files ------------------------------------------------
printf '[App]\r\nLast Dir=%s\r\n' "$work/mixed" > "$prog/zintar.ini"
(cd "$work" && exec "$prog/zintara") > "$OUT/zintara.log" 2>&1 &
pid=$!
e2e_pids+=($pid)
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
bad=$(e2e_wait_window '^Bad File List$') || e2e_fail "no Bad File List window over a page with unreadable files"
sleep 0.8
e2e_grab bad-file-window

geom=$(xdotool getwindowgeometry "$bad" | awk '/Geometry/{print $2}')
check '[ "$geom" = "190x230" ]' "bad-file window client size $geom, want 190x230"
hints=$(xprop -id "$bad" WM_NORMAL_HINTS)
check 'echo "$hints" | grep -q "minimum size: 190 by 230" && echo "$hints" | grep -q "maximum size: 190 by 230"' \
    "the bad-file window is not fixed in size: $hints"
check 'xprop -id "$bad" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL' "the bad-file window is not modal"
check 'xprop -id "$bad" WM_TRANSIENT_FOR | grep -q "window id"' "the bad-file window belongs to no window"

# Its frames: raised along the window's edges, sunken around the list (20, 68, 149 x 119).
e2e_origin "$bad"
read -r tl right above_list right_of_list label_bg <<<"$(e2e_pixels "$OX,$OY" "$((OX + 189)),$((OY + 120))" \
    "$((OX + 100)),$((OY + 67))" "$((OX + 169)),$((OY + 120))" "$((OX + 5)),$((OY + 200))")"
check '[ "$tl" = "255,255,255" ]' "window frame top-left is $tl, want white"
check '[ "$right" = "128,128,128" ]' "window frame right edge is $right, want dark grey"
check '[ "$above_list" = "128,128,128" ]' "above the list is $above_list, want dark grey"
check '[ "$right_of_list" = "255,255,255" ]' "right of the list is $right_of_list, want white"
check '[ "$label_bg" = "192,192,192" ]' "the window's background is $label_bg, want light grey"

# Modal: the main window takes no Alt+Q meanwhile.
xdotool key --window "$main" --clearmodifiers alt+q 2>/dev/null
sleep 0.5
check 'kill -0 $pid 2>/dev/null' "Alt+Q reached the main window under the modal bad-file window"
check 'xdotool search --onlyvisible --name "^Bad File List$" >/dev/null' "the bad-file window went away on Alt+Q to the main window"

# Return answers OK, the default button.
e2e_press_until_gone "$bad" '^Bad File List$' Return || e2e_fail "Return did not close the bad-file window"
sleep 0.8
e2e_grab grid-after-bad-files
e2e_origin "$main"
points=()
for k in 0 1 2 3 4; do e2e_cell $k; points+=("$CXY"); done
read -r c0 c1 c2 c3 c4 <<<"$(e2e_pixels "${points[@]}")"
check '[ "$c0" = "220,30,30" ]' "cell 0 (a-red.ico) shows $c0"
check '[ "$c2" = "30,200,60" ]' "cell 2 (c-green.ico) shows $c2"
check '[ "$c4" = "40,60,230" ]' "cell 4 (e-blue.ico) shows $c4"
# The unreadable ones show the load-error icon: red words on the white grid.
for k in 1 3; do
    e2e_cell $k
    verdict=$(e2e_pixels load-error "$CXY")
    check '[ "$verdict" = yes ]' "cell $k is not the load-error icon: $verdict"
done
e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the program"

# ---- 40 icons, a bad one on the second page ---------------------------------------------
printf '[App]\r\nLast Dir=%s\r\n' "$work/forty" > "$prog/zintar.ini"
(cd "$work" && exec "$prog/zintara") >> "$OUT/zintara.log" 2>&1 &
pid=$!
e2e_pids+=($pid)
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window with 40 icons"
sleep 1
check '! xdotool search --onlyvisible --name "^Bad File List$" >/dev/null' "a bad-file window for a file that is not on the first page"
e2e_origin "$main"
# The scroll bar's right arrow: IconScroll at 2760, 2760 twips, 4335 x 255.
arrow="$((OX + 184 + 289 - 8)) $((OY + 184 + 8))"
bad=
for try in 1 2 3; do
    xdotool mousemove $arrow click 1
    bad=$(e2e_wait_window '^Bad File List$') && break
done
[ -n "$bad" ] || e2e_fail "scrolling to the page with f30.ico showed no bad-file window"
sleep 0.8
e2e_grab bad-file-window-second-page
e2e_press_until_gone "$bad" '^Bad File List$' alt+o || e2e_fail "Alt+O did not close the bad-file window"
sleep 0.5
e2e_grab forty-at-position-1
points=()
for k in 0 26 27; do e2e_cell $k; points+=("$CXY"); done
read -r c0 c26 c27 <<<"$(e2e_pixels "${points[@]}")"
check '[ "$c0" = "34,184,60" ]' "at position 1 cell 0 shows $c0, want f04.ico"
check '[ "$c27" = "196,76,60" ]' "at position 1 cell 27 shows $c27, want f31.ico"
check '[ "$c26" != "190,80,60" ]' "cell 26 shows f30.ico's colour though the file is broken"
e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the program with 40 icons"

rm -rf "$work"
[ "$failures" = 0 ] || e2e_fail "$failures checks failed (screenshots in $OUT)"
echo "bad files e2e passed"
