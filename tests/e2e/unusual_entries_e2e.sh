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
e2e_begin "$@" xdotool xwininfo xclip import convert python3
icons="$work/unusual"
mkdir -p "$icons"

# Good icon i is 32 x 32 in the colour (10 + 8i, 200 - 6i, 60). Icons 0..13 are a00..a13.ico;
# 14 and 15 have names with bytes that are not UTF-8 (b\xe9.ico and b\xff\xfe.ico), which
# sort after the a's and before the c's.
e2e_python - "$icons" <<'EOF'
import os, socket, sys
from pixels import solid_ico
d = os.fsencode(sys.argv[1])
def icon(path, i):
    solid_ico(path, (10 + 8 * i, 200 - 6 * i, 60))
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

printf '[App]\r\nLast Dir=%s\r\n' "$icons" > "$prog/zintar.ini"
(cd "$work" && exec "$prog/zintara") > "$OUT/zintara.log" 2>&1 &
pid=$!
e2e_pids+=($pid)
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
bad=$(e2e_wait_window '^Bad File List$') || e2e_fail "no bad-file window for a page with a FIFO, a socket and links"
sleep 0.8
e2e_grab unusual-entries-with-bad-file-window
e2e_press_until_gone "$bad" '^Bad File List$' Return || e2e_fail "Return did not close the bad-file window"
sleep 1
check '! xdotool search --onlyvisible --name "^Bad File List$" >/dev/null' "a second bad-file window for the same page"
e2e_grab unusual-entries-grid

e2e_origin "$main"
points=()
for k in $(seq 0 27); do e2e_cell "$k"; points+=("$CXY"); done
read -r -a colours <<<"$(e2e_pixels "${points[@]}")"
for i in $(seq 0 15); do
    want="$((10 + 8 * i)),$((200 - 6 * i)),60"
    check '[ "${colours[$i]}" = "$want" ]' "cell $i shows ${colours[$i]}, want the colour of icon $i ($want)"
done
# Cells 16..19 show the load-error icon (red words on white), cells 20.. are empty (white).
for k in 16 17 18 19; do
    e2e_cell $k
    verdict=$(e2e_pixels load-error "$CXY")
    check '[ "$verdict" = yes ]' "cell $k is not the load-error icon: $verdict"
done
for k in $(seq 20 27); do
    check '[ "${colours[$k]}" = "255,255,255" ]' "cell $k shows ${colours[$k]}, but the directory has 20 entries"
done

# Copying the icon whose name is not UTF-8: a message (OK only) says why instead of the
# question, and the clipboard keeps its text. The screenshot shows what it says.
echo -n "untouched" | xclip -selection clipboard
e2e_cell 14
xdotool mousemove "$CELL_X" "$CELL_Y" click 1
sleep 0.3
xdotool key --window "$main" --clearmodifiers alt+c
box=$(e2e_other_window '^Zintara$' "$main" 50)
[ -n "$box" ] || e2e_fail "Copy on a name that is not UTF-8 showed no message"
sleep 0.5
e2e_grab copy-name-not-text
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
