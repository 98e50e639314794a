#!/usr/bin/env bash
# The real program under Xvfb and openbox in a directory of 20 entries named *.ico: 14 good
# icons, two more good icons whose names are not valid UTF-8, a FIFO, a socket, a dangling
# link and a link to /dev/zero. All 20 get a cell: the 16 icons show their own colours, the
# 4 others the load-error icon, and the bad-file window comes up once for the page.
# Copying a name that is not valid UTF-8 says that it cannot be put on the clipboard as
# text and leaves the clipboard as it was.
#
# Arguments: the program's directory (bin), an output directory for screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_begin "$@" xdotool xwininfo xclip import python3
icons="$work/unusual"
mkdir -p "$icons"

# Good icon i is 32 x 32 in the colour (10 + 8i, 200 - 6i, 60). Icons 0..13 are a00..a13.ico;
# 14 and 15 have names with bytes that are not UTF-8 (b\xe9.ico and b\xff\xfe.ico), which
# sort after the a's and before the c's.
python3 - "$icons" <<'EOF'
import os, socket, struct, sys
d = os.fsencode(sys.argv[1])
def icon(path, i):
    r, g, b = 10 + 8 * i, 200 - 6 * i, 60
    pixels = bytes([b, g, r, 255]) * (32 * 32)
    mask = bytes(4 * 32)
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, 1))
        f.write(struct.pack('<BBBBHHII', 32, 32, 0, 0, 1, 32, len(image), 22))
        f.write(image)
for i in range(14):
    icon(d + b'/a%02d.ico' % i, i)
icon(d + b'/b\xe9.ico', 14)
icon(d + b'/b\xff\xfe.ico', 15)
os.mkfifo(d + b'/c-fifo.ico')
os.symlink(b'/nowhere/at/all', d + b'/c-dangling.ico')
os.symlink(b'/dev/zero', d + b'/c-zero.ico')
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(d + b'/c-socket.ico')
EOF
[ "$(ls -A "$icons" | wc -l)" = 20 ] || e2e_fail "the fixture does not hold 20 entries"

shot() { e2e_grab "$1"; }
pixels() { e2e_pixels "$@"; }
origin() { e2e_origin "$1"; }
# Centre of grid cell k (4 rows): IconPicture at 2760, 300 twips inside a one-pixel border,
# cells at 600 twips pitch from 70, 32 pixels square.
cell_centre() {
    local c=$(($1 / 4)) r=$(($1 % 4))
    CXY="$((OX + 184 + 1 + (c * 600 + 70 + 7) / 15 + 16)),$((OY + 20 + 1 + (r * 600 + 70 + 7) / 15 + 16))"
}
press_until_gone() {
    local win=$1 name=$2 key=$3 try
    for try in 1 2 3; do
        xdotool windowactivate --sync "$win" 2>/dev/null
        xdotool key --window "$win" --clearmodifiers "$key" 2>/dev/null
        for _ in $(seq 30); do
            xdotool search --onlyvisible --name "$name" >/dev/null 2>&1 || return 0
            sleep 0.1
        done
    done
    return 1
}

printf '[App]\r\nLast Dir=%s\r\n' "$icons" > "$prog/zintar.ini"
(cd "$work" && exec "$prog/zintara") > "$OUT/zintara.log" 2>&1 &
pid=$!
e2e_pids+=($pid)
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
bad=$(e2e_wait_window '^Bad File List$') || e2e_fail "no bad-file window for a page with a FIFO, a socket and links"
sleep 0.8
shot unusual-entries-with-bad-file-window
press_until_gone "$bad" '^Bad File List$' Return || e2e_fail "Return did not close the bad-file window"
sleep 1
check '! xdotool search --onlyvisible --name "^Bad File List$" >/dev/null' "a second bad-file window for the same page"
shot unusual-entries-grid

origin "$main"
points=()
for k in $(seq 0 27); do cell_centre "$k"; points+=("$CXY"); done
read -r -a colours <<<"$(pixels "${points[@]}")"
for i in $(seq 0 15); do
    want="$((10 + 8 * i)),$((200 - 6 * i)),60"
    check '[ "${colours[$i]}" = "$want" ]' "cell $i shows ${colours[$i]}, want the colour of icon $i ($want)"
done
# Cells 16..19 show the load-error icon (red words on white), cells 20.. are empty (white).
for k in 16 17 18 19; do
    cell_centre $k
    IFS=, read -r x y <<<"$CXY"
    pts=()
    for dy in -12 -8 -4 0 4 8 12; do for dx in -12 -8 -4 0 4 8 12; do pts+=("$((x + dx)),$((y + dy))"); done; done
    verdict=$(python3 -c '
import sys
px = [tuple(map(int, c.split(","))) for c in sys.argv[1:]]
red = any(r > 100 and g < 70 and b < 70 for r, g, b in px)
white = any(c == (255, 255, 255) for c in px)
print("yes" if red and white else "no")' $(pixels "${pts[@]}"))
    check '[ "$verdict" = yes ]' "cell $k is not the load-error icon"
done
for k in $(seq 20 27); do
    check '[ "${colours[$k]}" = "255,255,255" ]' "cell $k shows ${colours[$k]}, but the directory has 20 entries"
done

# Copying the icon whose name is not UTF-8: a message (OK only) says why instead of the
# question, and the clipboard keeps its text. The screenshot shows what it says.
echo -n "untouched" | xclip -selection clipboard
cell_centre 14
IFS=, read -r x y <<<"$CXY"
xdotool mousemove "$x" "$y" click 1
sleep 0.3
xdotool key --window "$main" --clearmodifiers alt+c
box=
for _ in $(seq 50); do
    for w in $(xdotool search --onlyvisible --name '^Zintara$' 2>/dev/null); do [ "$w" != "$main" ] && box=$w; done
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || e2e_fail "Copy on a name that is not UTF-8 showed no message"
sleep 0.5
shot copy-name-not-text
check '[ "$(xclip -o -selection clipboard)" = "untouched" ]' "the clipboard changed to $(xclip -o -selection clipboard)"
for try in 1 2 3; do
    xdotool windowactivate --sync "$box" 2>/dev/null
    xdotool key --window "$box" --clearmodifiers Return 2>/dev/null
    sleep 0.5
    xdotool search --onlyvisible --name '^Zintara$' 2>/dev/null | grep -qx "$box" || break
done
sleep 0.5
# Return answers the box's default button: on a question that would be Yes and a copy.
check '[ "$(xclip -o -selection clipboard)" = "untouched" ]' "closing the message changed the clipboard to $(xclip -o -selection clipboard)"
check 'kill -0 $pid 2>/dev/null' "the program ended"
check '! xdotool search --onlyvisible --name "^Bad File List$" >/dev/null' "a bad-file window after the copy"

e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the program"
rm -rf "$work"
[ "$failures" = 0 ] || e2e_fail "$failures checks failed (screenshots in $OUT)"
echo "unusual entries e2e passed"
