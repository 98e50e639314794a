#!/usr/bin/env bash
# The real program under Xvfb and openbox shows a directory of two icons; another process
# copies 30 icons into it. Without any key press or click the grid shows them: the cells
# fill with the new icons' colours, the scroll bar gets its range, and the first icon
# stays selected. Screenshots before and after.
#
# Arguments: the program's directory (bin), an output directory for screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_begin "$@" icotool xdotool xwininfo import convert python3
mkdir -p "$work/png" "$work/shown" "$work/incoming"

# Solid 32 x 32 PNGs, each of its own colour, then 24-bit icons of them by icotool.
e2e_python - "$work/png" <<'EOF'
import sys
from pixels import solid_png
d = sys.argv[1]
solid_png(f'{d}/a0.png', (220, 30, 30)); solid_png(f'{d}/a1.png', (30, 200, 60))
for i in range(30):
    solid_png(f'{d}/b{i:02d}.png', (10 + 6 * i, 200 - 4 * i, 90))
EOF
icotool -c -b 24 -o "$work/shown/a0.ico" "$work/png/a0.png" || e2e_fail "icotool"
icotool -c -b 24 -o "$work/shown/a1.ico" "$work/png/a1.png" || e2e_fail "icotool"
for i in $(seq 0 29); do
    n=$(printf %02d "$i")
    icotool -c -b 24 -o "$work/incoming/b$n.ico" "$work/png/b$n.png" || e2e_fail "icotool"
done

colour_of() { printf '%d,%d,90' $((10 + 6 * $1)) $((200 - 4 * $1)); }


printf '[App]\r\nLast Dir=%s\r\n' "$work/shown" > "$prog/zintar.ini"
(cd "$work" && exec "$prog/zintara") > "$OUT/zintara.log" 2>&1 &
pid=$!
e2e_pids+=($pid)
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
sleep 1
e2e_origin "$main"
e2e_grab before
e2e_cell 0; p0=$CXY
e2e_cell 1; p1=$CXY
e2e_cell 2; p2=$CXY
read -r c0 c1 c2 <<<"$(e2e_pixels "$p0" "$p1" "$p2")"
check '[ "$c0" = "220,30,30" ] && [ "$c1" = "30,200,60" ]' "before the copy cells 0 and 1 show $c0 $c1"
check '[ "$c2" = "255,255,255" ]' "before the copy cell 2 is not empty: $c2"

# Another program copies 30 icons into the directory shown; nobody touches the window.
cp "$work/incoming/"*.ico "$work/shown/" || e2e_fail "copying the icons"

# The grid holds 28 cells: a0, a1 and b00 .. b25 fill the first page.
want2=$(colour_of 0)
want27=$(colour_of 25)
e2e_cell 27; p27=$CXY
seen=no
for _ in $(seq 100); do
    e2e_grab
    read -r c2 c27 <<<"$(e2e_pixels "$p2" "$p27")"
    if [ "$c2" = "$want2" ] && [ "$c27" = "$want27" ]; then seen=yes; break; fi
    sleep 0.1
done
check '[ "$seen" = yes ]' "the copied icons did not appear: cell 2 shows $c2 (want $want2), cell 27 $c27 (want $want27)"
sleep 0.5
e2e_grab after
points=()
for k in 0 1 2 10 20 27; do e2e_cell $k; points+=("$CXY"); done
e2e_cell 0; points+=("$CELL_X,$FRAME_Y")  # the selection frame's top edge above it
read -r c0 c1 c2 c10 c20 c27 f0 <<<"$(e2e_pixels "${points[@]}")"
check '[ "$c0" = "220,30,30" ] && [ "$c1" = "30,200,60" ]' "after the copy cells 0 and 1 show $c0 $c1"
check '[ "$c10" = "$(colour_of 8)" ] && [ "$c20" = "$(colour_of 18)" ]' "cells 10 and 20 show $c10 $c20"
check '[ "$f0" != "255,255,255" ]' "the first icon is no longer selected (frame pixel $f0)"
check '! xdotool search --onlyvisible --name "^Bad File List$" >/dev/null' "a bad-file window came up for good icons"
# The scroll bar now pages to the 30th file: its right arrow shows the next column.
arrow="$((OX + 184 + 289 - 8)) $((OY + 184 + 8))"
xdotool mousemove $arrow click 1
want=$(colour_of 28)  # position 1: cell 26 holds file 30, b28
e2e_cell 26; p=$CXY
moved=no
for _ in $(seq 50); do
    e2e_grab
    c=$(e2e_pixels "$p")
    [ "$c" = "$want" ] && { moved=yes; break; }
    sleep 0.1
done
check '[ "$moved" = yes ]' "the scroll bar did not page to the copied files (cell 26 shows $c, want $want)"
e2e_shot "$OUT/after-scroll.png"
e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the program"

rm -rf "$work"
[ "$failures" = 0 ] || e2e_fail "$failures checks failed (screenshots in $OUT)"
echo "watch e2e passed"
