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
python3 - "$ICONS" <<'EOF'
import struct, sys
d = sys.argv[1]
for i in range(40):
    r, g, b = 10 + 6 * i, 200 - 4 * i, 60
    pixels = bytes([b, g, r, 255]) * (32 * 32)
    mask = bytes(4 * 32)
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    with open(f'{d}/f{i:02d}.ico', 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, 1))
        f.write(struct.pack('<BBBBHHII', 32, 32, 0, 0, 1, 32, len(image), 22))
        f.write(image)
EOF

# Pixel colours of a screenshot, read in one go: "x,y x,y ..." -> "r,g,b r,g,b ...".
cat >"$OUT/pixels.py" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
# Binary PPM: "P6\n<w> <h>\n<max>\n" then RGB bytes.
parts, pos = [], 0
while len(parts) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    start = pos
    while not data[pos:pos + 1].isspace():
        pos += 1
    parts.append(data[start:pos])
    if parts[0] == b'#':
        parts.pop()
pos += 1
w = int(parts[1])
out = []
for arg in sys.argv[2:]:
    x, y = map(int, arg.split(','))
    o = pos + (y * w + x) * 3
    out.append('%d,%d,%d' % tuple(data[o:o + 3]))
print(' '.join(out))
EOF

FAILURES=0
fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

SHOT_N=0
# Takes a screenshot of the whole screen; $SHOT is its PPM copy for reading pixels.
shot() {
    SHOT_N=$((SHOT_N + 1))
    local name
    name=$(printf '%02d-%s' "$SHOT_N" "$1" | tr -c 'A-Za-z0-9+\n-' '-')
    import -window root "$OUT/$name.png" 2>/dev/null
    convert "$OUT/$name.png" "$OUT/current.ppm"
    SHOT="$OUT/current.ppm"
}

pixels() { /usr/bin/env python3 "$OUT/pixels.py" "$SHOT" "$@"; }

cd "$OUT"
"$APP/zintara" >"$OUT/zintara.log" 2>&1 &
APP_PID=$!
e2e_pids+=($APP_PID)

WIN=
for _ in $(seq 1 100); do
    WIN=$(xdotool search --onlyvisible --name '^Zintara$' 2>/dev/null | head -1)
    [ -n "$WIN" ] && break
    sleep 0.1
done
[ -n "$WIN" ] || { echo "FAIL: the main window did not appear"; exit 1; }
sleep 1

# Client area: origin on the screen and size.
geometry() {
    local info
    info=$(xwininfo -id "$WIN")
    CX=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
    CY=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
    CW=$(echo "$info" | awk '/Width:/ {print $2}')
    CH=$(echo "$info" | awk '/Height:/ {print $2}')
    # The frame the window manager put around it.
    local frame parent
    parent=$(xwininfo -children -id "$WIN" | awk '/Parent window id/ {print $4}')
    frame=$(xwininfo -id "$parent")
    FW=$(echo "$frame" | awk '/Width:/ {print $2}')
    FH=$(echo "$frame" | awk '/Height:/ {print $2}')
}

# Pixel positions, from the layout in twips (15 twips a pixel).
px() { echo $(( ($1 * 2 + 15) / 30 )); }  # nearest whole pixel of a non-negative twips value
GRID_L=$((2760 / 15)); GRID_T=$((300 / 15))   # IconPicture, inside a 1-pixel border
ROWS=4; COLS=7

# The grid's rows and columns for the current client size.
grid_size() {
    local gh gw
    gh=$(( (CH * 15 - 300 - 1050) ))
    gw=$(( (CW * 15 - 2760 - 135) ))
    ROWS=$(( gh / 600 )); COLS=$(( gw / 600 ))
}

# Screen position of cell k's centre and of its frame's top-left pixel.
cell_xy() {
    local k=$1 c r
    c=$((k / ROWS)); r=$((k % ROWS))
    CELL_X=$((CX + GRID_L + 1 + $(px $((c * 600 + 70))) + 16))
    CELL_Y=$((CY + GRID_T + 1 + $(px $((r * 600 + 70))) + 16))
    FRAME_X=$((CX + GRID_L + 1 + $(px $((c * 600 + 25)))))
    FRAME_Y=$((CY + GRID_T + 1 + $(px $((r * 600 + 25)))))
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
        cell_xy $k
        args+=("$CELL_X,$CELL_Y" "$FRAME_X,$FRAME_Y")
    done
    local values
    read -r -a values <<<"$(pixels "${args[@]}")"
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
    fail "$what: cell 0 shows file $FIRST, $FRAMES frame(s) of $colour, last on cell $SEL (file $SELFILE); want $first / cell $sel / file $selfile"
}

key() { xdotool key --clearmodifiers "$1"; }
click_cell() {
    cell_xy "$1"
    xdotool mousemove "$CELL_X" "$CELL_Y" click 1
}

# Bevels at the controls' places for the current client size: the row above a control
# dark grey, the column right of it white, the window's edges white and dark grey.
expect_bevels() {
    local what=$1
    local dl=$((120 / 15)) dt=$((300 / 15)) dw=$((2355 / 15)) dh=$(( (CH * 15 - 300 - 1695) / 15 ))
    local st=$(( (CH * 15 - 810 - 255) / 15 )) sl=$((2760 / 15)) sw=$(( (CW * 15 - 2760 - 135) / 15 ))
    local got
    got=$(pixels "$((CX + dl - 1)),$((CY + dt - 1))" "$((CX + dl + dw - 1)),$((CY + dt - 1))" \
        "$((CX + dl + dw)),$((CY + dt))" "$((CX + dl + dw)),$((CY + dt + dh - 1))" \
        "$((CX + sl + 10)),$((CY + st + 17))" "$((CX + sl + sw)),$((CY + st + 5))" \
        "$((CX)),$((CY + 40))" "$((CX + 40)),$((CY))" "$((CX + CW - 1)),$((CY + 40))" "$((CX + 40)),$((CY + CH - 1))")
    local want="128,128,128 128,128,128 255,255,255 255,255,255 255,255,255 255,255,255 255,255,255 255,255,255 128,128,128 128,128,128"
    if [ "$got" = "$want" ]; then
        echo "ok: $what bevels"
    else
        fail "$what bevels: got [$got], want [$want]"
    fi
}

# ---- start: the focus is in the directory list, the frame on cell 0 light grey --------
geometry
echo "window: client ${CW}x${CH} at $CX,$CY, frame ${FW}x${FH}"
[ "$CW" = 482 ] && [ "$CH" = 255 ] || fail "design client size 482x255, got ${CW}x${CH}"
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
cell_xy 13
xdotool mousemove "$CELL_X" "$CELL_Y" click --repeat 2 --delay 80 1
expect_state "double click cell 13" 8 13 21

# ---- covered and uncovered ------------------------------------------------------------
xmessage -geometry 520x320+$((CX - 20))+$((CY - 20)) "cover" &
COVER=$!
e2e_pids+=($COVER)
sleep 1
shot covered
got=$(pixels "$((CX + 7)),$((CY + 19))")
[ "$got" != "128,128,128" ] || fail "the cover did not cover the window"
kill "$COVER"
sleep 1
expect_state "uncovered" 8 13 21
expect_bevels uncovered

# ---- resizing -------------------------------------------------------------------------
xdotool windowsize "$WIN" 520 280
sleep 1
geometry
grid_size
echo "resized: client ${CW}x${CH}, grid ${ROWS}x${COLS}"
[ "$CW" = 520 ] && [ "$CH" = 280 ] || fail "client size 520x280 after resize, got ${CW}x${CH}"
[ "$ROWS" = 4 ] && [ "$COLS" = 8 ] || fail "the wider window holds 4 x 8 cells, got ${ROWS}x${COLS}"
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
echo "below the minimum: client ${CW}x${CH}, frame ${FW}x${FH}"
[ "$FW" -ge 334 ] && [ "$FH" -ge 210 ] || fail "outer size at least 334x210 pixels, got ${FW}x${FH}"
[ "$FW" -le 336 ] && [ "$FH" -le 212 ] || fail "outer size at the minimum, got ${FW}x${FH}"
[ "$ROWS" -ge 1 ] && [ "$COLS" -ge 1 ] || fail "grid of at least one cell at the minimum"
expect_state "at the minimum: reloaded from the first column" 0 0 0
expect_bevels "at the minimum"

# Dragging the frame's bottom-right corner out, then far past the minimum inwards.
geometry
FX=$(xwininfo -id "$(xwininfo -children -id "$WIN" | awk '/Parent window id/ {print $4}')" | awk '/Absolute upper-left X/ {print $4}')
FY=$(xwininfo -id "$(xwininfo -children -id "$WIN" | awk '/Parent window id/ {print $4}')" | awk '/Absolute upper-left Y/ {print $4}')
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
echo "dragged out: client ${CW}x${CH}, frame ${FW}x${FH}"
[ "$FW" -gt 400 ] && [ "$FH" -gt 250 ] || fail "dragging the corner out grows the window, got ${FW}x${FH}"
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
echo "dragged in: client ${CW}x${CH}, frame ${FW}x${FH}"
[ "$FW" -ge 334 ] && [ "$FH" -ge 210 ] || fail "a drag never takes the window below 334x210 pixels, got ${FW}x${FH}"
expect_state "after dragging in" 0 0 0
expect_bevels "after dragging in"

# Maximized (a double click on the title bar) and back.
xdotool mousemove $((FX + FW / 2)) $((FY + 8)) click --repeat 2 --delay 80 1
sleep 1.5
geometry
grid_size
echo "maximized: client ${CW}x${CH}"
[ "$CW" -gt 1000 ] || fail "a double click on the title bar maximizes the window, client ${CW}x${CH}"
expect_state "maximized" 0 0 0
expect_bevels maximized

kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
echo "screenshots in $OUT"
if [ "$FAILURES" -gt 0 ]; then
    echo "$FAILURES check(s) failed"
    exit 1
fi
echo "PASS"
