#!/usr/bin/env bash
# The real program under Xvfb and openbox in a directory of 40 icons, each of its own
# colour: clicks, arrow keys and Page Up/Down move the selection frame across pages; the
# bevels are where the layout puts them and come back after the window was covered;
# resizing the window (also below its minimum, also by dragging the frame) places the
# controls anew and reloads the grid from its first column.
#
# The state is read from screenshots: the colour of a cell tells which file it shows, the
# colour of the frame around a cell tells whether it is selected.
#
# Arguments: the program's directory (bin), an output directory for screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_begin "$@" openbox xdotool xwininfo import convert python3

# ---- the program in a directory of its own, and the icons ---------------------------
APP="$prog"
ICONS="$work/icons"
mkdir -p "$ICONS"
printf '[App]\r\nLast Dir=%s\r\n' "$ICONS" >"$APP/zintar.ini"

# File i (f00.ico .. f39.ico) is a 32 x 32 icon of one colour: red 10 + 6i, green 200 - 4i,
# blue 60.
e2e_python - "$ICONS" <<'EOF'
import sys
from pixels import solid_ico
for i in range(40):
    solid_ico(f'{sys.argv[1]}/f{i:02d}.ico', (10 + 6 * i, 200 - 4 * i, 60))
EOF

SHOT_N=0
# Takes a screenshot of the whole screen, numbered in $OUT, for e2e_pixels to read.
shot() {
    SHOT_N=$((SHOT_N + 1))
    e2e_grab "$(printf '%02d-%s' "$SHOT_N" "$1" | tr -c 'A-Za-z0-9+\n-' '-')"
}

cd "$OUT"
"$APP/zintara" >"$OUT/zintara.log" 2>&1 &
APP_PID=$!
e2e_pids+=($APP_PID)

WIN=$(e2e_wait_window '^Zintara$') || e2e_fail "the main window did not appear"
sleep 1

# Client area: origin on the screen and size (OX, OY, OW, OH); the frame the window
# manager put around it (FX, FY, FW, FH).
geometry() {
    e2e_origin "$WIN"
    e2e_frame "$WIN"
}

ROWS=4; COLS=7

# The grid's rows and columns for the current client size.
grid_size() {
    local gh gw
    gh=$(( (OH * 15 - 300 - 1050) ))
    gw=$(( (OW * 15 - 2760 - 135) ))
    ROWS=$(( gh / 600 )); COLS=$(( gw / 600 ))
}

file_of() {  # colour "r,g,b" -> file index, or -1
    local r g b
    IFS=, read -r r g b <<<"$1"
    if [ "$b" = 60 ] && [ $(((r - 10) % 6)) = 0 ]; then
        local i=$(((r - 10) / 6))
        [ "$g" = $((200 - 4 * i)) ] && { echo "$i"; return; }
    fi
    echo -1
}

# Reads the screen: FIRST = file in cell 0, SEL = the cell with a black (or $1) frame,
# SELFILE = the file it shows, FRAMES = how many cells have such a frame.
read_state() {
    local want=${1:-0,0,0} n=$((ROWS * COLS)) args=() k
    for ((k = 0; k < n; k++)); do
        e2e_cell $k "$ROWS"
        args+=("$CELL_X,$CELL_Y" "$FRAME_X,$FRAME_Y")
    done
    local values
    read -r -a values <<<"$(e2e_pixels "${args[@]}")"
    FIRST=$(file_of "${values[0]}")
    SEL=-1; SELFILE=-1; FRAMES=0
    for ((k = 0; k < n; k++)); do
        if [ "${values[$((2 * k + 1))]}" = "$want" ]; then
            FRAMES=$((FRAMES + 1)); SEL=$k; SELFILE=$(file_of "${values[$((2 * k))]}")
        fi
    done
}

# Waits (up to about 5 s) until the screen shows: cell 0 holding file $2, one frame of
# colour $5 (black) around cell $3, which holds file $4.
expect_state() {
    local what=$1 first=$2 sel=$3 selfile=$4 colour=${5:-0,0,0}
    for _ in $(seq 1 25); do
        shot "$what"
        read_state "$colour"
        if [ "$FIRST" = "$first" ] && [ "$SEL" = "$sel" ] && [ "$SELFILE" = "$selfile" ] && [ "$FRAMES" = 1 ]; then
            echo "ok: $what (cell 0 = f$first, frame on cell $sel = f$selfile)"
            return 0
        fi
        sleep 0.2
    done
    e2e_failed "$what: cell 0 shows file $FIRST, $FRAMES frame(s) of $colour, last on cell $SEL (file $SELFILE); want $first / cell $sel / file $selfile"
}

key() { xdotool key --clearmodifiers "$1"; }
click_cell() {
    e2e_cell "$1" "$ROWS"
    xdotool mousemove "$CELL_X" "$CELL_Y" click 1
}

# Bevels at the controls' places for the current client size: the row above a control
# dark grey, the column right of it white, the window's edges white and dark grey.
expect_bevels() {
    local what=$1
    local dl=$((120 / 15)) dt=$((300 / 15)) dw=$((2355 / 15)) dh=$(( (OH * 15 - 300 - 1695) / 15 ))
    local st=$(( (OH * 15 - 810 - 255) / 15 )) sl=$((2760 / 15)) sw=$(( (OW * 15 - 2760 - 135) / 15 ))
    local got
    got=$(e2e_pixels "$((OX + dl - 1)),$((OY + dt - 1))" "$((OX + dl + dw - 1)),$((OY + dt - 1))" \
        "$((OX + dl + dw)),$((OY + dt))" "$((OX + dl + dw)),$((OY + dt + dh - 1))" \
        "$((OX + sl + 10)),$((OY + st + 17))" "$((OX + sl + sw)),$((OY + st + 5))" \
        "$((OX)),$((OY + 40))" "$((OX + 40)),$((OY))" "$((OX + OW - 1)),$((OY + 40))" "$((OX + 40)),$((OY + OH - 1))")
    local want="128,128,128 128,128,128 255,255,255 255,255,255 255,255,255 255,255,255 255,255,255 255,255,255 128,128,128 128,128,128"
    if [ "$got" = "$want" ]; then
        echo "ok: $what bevels"
    else
        e2e_failed "$what bevels: got [$got], want [$want]"
    fi
}

# ---- start: the focus is in the directory list, the frame on cell 0 light grey --------
geometry
echo "window: client ${OW}x${OH} at $OX,$OY, frame ${FW}x${FH}"
[ "$OW" = 482 ] && [ "$OH" = 255 ] || e2e_failed "design client size 482x255, got ${OW}x${OH}"
expect_state start 0 0 0 192,192,192
expect_bevels start

# ---- clicks and keys ------------------------------------------------------------------
click_cell 5
expect_state "click cell 5" 0 5 5
key Right;  expect_state "Right" 0 9 9
key Down;   expect_state "Down" 0 10 10
key Up;     expect_state "Up" 0 9 9
key Left;   expect_state "Left" 0 5 5
key Home;   expect_state "Home does nothing" 0 5 5
key shift+Left; expect_state "Shift+Left" 0 1 1
key Left;   expect_state "Left at the first column" 0 1 1
key Tab;    expect_state "Tab away: light grey frame" 0 1 1 192,192,192
key shift+Tab; expect_state "Tab back: black frame" 0 1 1
click_cell 27
expect_state "click cell 27" 0 27 27
key Down;   expect_state "Down past the page" 4 24 28
key Prior;  expect_state "Page Up" 0 0 0
key Next;   expect_state "Page Down" 28 0 28
key Next;   expect_state "Page Down to the end" 36 0 36
key Up;     expect_state "Up past the page" 32 3 35
key Prior;  expect_state "Page Up from 8" 4 0 4
click_cell 26
key Right;  expect_state "Right past the page" 8 26 34
# A double click acts as one click.
e2e_cell 13 "$ROWS"
xdotool mousemove "$CELL_X" "$CELL_Y" click --repeat 2 --delay 80 1
expect_state "double click cell 13" 8 13 21

# ---- covered and uncovered ------------------------------------------------------------
xmessage -geometry 520x320+$((OX - 20))+$((OY - 20)) "cover" &
COVER=$!
e2e_pids+=($COVER)
sleep 1
shot covered
got=$(e2e_pixels "$((OX + 7)),$((OY + 19))")
[ "$got" != "128,128,128" ] || e2e_failed "the cover did not cover the window"
kill "$COVER"
sleep 1
expect_state "uncovered" 8 13 21
expect_bevels uncovered

# ---- resizing -------------------------------------------------------------------------
xdotool windowsize "$WIN" 520 280
sleep 1
geometry
grid_size
echo "resized: client ${OW}x${OH}, grid ${ROWS}x${COLS}"
[ "$OW" = 520 ] && [ "$OH" = 280 ] || e2e_failed "client size 520x280 after resize, got ${OW}x${OH}"
[ "$ROWS" = 4 ] && [ "$COLS" = 8 ] || e2e_failed "the wider window holds 4 x 8 cells, got ${ROWS}x${COLS}"
expect_state "after growing: reloaded from the first column" 0 0 0
expect_bevels "after growing"
# The scroll range fits the new grid: 10 columns needed, 8 visible, so Page Down goes to 8.
key Next
expect_state "Page Down in the wider grid" 32 0 32
key Next
expect_state "Page Down to the end of the wider grid" 36 0 36

xdotool windowsize "$WIN" 200 120
sleep 1
geometry
grid_size
echo "below the minimum: client ${OW}x${OH}, frame ${FW}x${FH}"
[ "$FW" -ge 334 ] && [ "$FH" -ge 210 ] || e2e_failed "outer size at least 334x210 pixels, got ${FW}x${FH}"
[ "$FW" -le 336 ] && [ "$FH" -le 212 ] || e2e_failed "outer size at the minimum, got ${FW}x${FH}"
[ "$ROWS" -ge 1 ] && [ "$COLS" -ge 1 ] || e2e_failed "grid of at least one cell at the minimum"
expect_state "at the minimum: reloaded from the first column" 0 0 0
expect_bevels "at the minimum"

# Dragging the frame's bottom-right corner out, then far past the minimum inwards.
geometry
CORNER_X=$((FX + FW - 2)); CORNER_Y=$((FY + FH - 2))
xdotool mousemove "$CORNER_X" "$CORNER_Y" mousedown 1
for step in 1 2 3 4 5; do
    xdotool mousemove $((CORNER_X + 30 * step)) $((CORNER_Y + 20 * step))
    sleep 0.1
done
xdotool mouseup 1
sleep 1
geometry
grid_size
echo "dragged out: client ${OW}x${OH}, frame ${FW}x${FH}"
[ "$FW" -gt 400 ] && [ "$FH" -gt 250 ] || e2e_failed "dragging the corner out grows the window, got ${FW}x${FH}"
expect_state "after dragging out" 0 0 0
expect_bevels "after dragging out"

CORNER_X=$((FX + FW - 2)); CORNER_Y=$((FY + FH - 2))
xdotool mousemove "$CORNER_X" "$CORNER_Y" mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove $((CORNER_X - 80 * step)) $((CORNER_Y - 60 * step))
    sleep 0.1
done
xdotool mouseup 1
sleep 1
geometry
grid_size
echo "dragged in: client ${OW}x${OH}, frame ${FW}x${FH}"
[ "$FW" -ge 334 ] && [ "$FH" -ge 210 ] || e2e_failed "a drag never takes the window below 334x210 pixels, got ${FW}x${FH}"
expect_state "after dragging in" 0 0 0
expect_bevels "after dragging in"

# Maximized (a double click on the title bar) and back.
xdotool mousemove $((FX + FW / 2)) $((FY + 8)) click --repeat 2 --delay 80 1
sleep 1.5
geometry
grid_size
echo "maximized: client ${OW}x${OH}"
[ "$OW" -gt 1000 ] || e2e_failed "a double click on the title bar maximizes the window, client ${OW}x${OH}"
expect_state "maximized" 0 0 0
expect_bevels maximized

kill -0 "$APP_PID" 2>/dev/null || e2e_failed "the program ended"
[ "$failures" = 0 ] || e2e_fail "$failures checks failed (screenshots in $OUT)"
echo "navigation e2e passed"
