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
e2e_begin "$@" openbox xdotool xclip import convert python3
icons="$work/<b>tagged &amp; icons"
long=$(printf 'n%.0s' $(seq 247)).ico
mkdir -p "$icons"
e2e_icon "$icons/a&lt;1&gt;.ico" red
e2e_icon "$icons/$long" blue
echo "not an icon" > "$icons/<i>broken.ico"
printf '[App]\r\nLast Dir=%s\r\n' "$icons" > "$prog/zintar.ini"

keys() { xdotool windowactivate --sync "$1" >/dev/null 2>&1; shift; xdotool key --clearmodifiers --delay 120 "$@"; }
# A visible window named $1 other than window $2.
other_window() {
    local id i
    for i in $(seq 100); do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            [ "$id" != "$2" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
wait_closed() {
    local i
    for i in $(seq 50); do
        xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -qx "$2" || return 0
        sleep 0.1
    done
    return 1
}
clip() { xclip -o -selection clipboard 2>/dev/null; }

(cd "$work" && exec "$prog/zintara") > "$OUT/zintara.log" 2>&1 &
pid=$!
e2e_pids+=($pid)

# ---- the bad-file window: Tab to Help, Enter ---------------------------------------------
bad=$(e2e_wait_window '^Bad File List$') || e2e_fail "no bad-file window for <i>broken.ico"
sleep 0.5
e2e_shot "$OUT/bad-file-window.png"
keys "$bad" Tab Return
help=$(e2e_wait_window '^The Bad File List - Zintara Help$') ||
    e2e_fail "Tab to Help and Enter opened no help at the bad-file topic"
viewer=$(pgrep -f -- "^$prog/zintara-help " | head -n 1)
[ -n "$viewer" ] && e2e_pids+=($viewer)
sleep 0.5
check 'xdotool search --onlyvisible --name "^Bad File List$" | grep -qx "$bad"' "Enter on Help closed the bad-file window"
# Enter with the focus on OK closes it.
keys "$bad" Tab Return
wait_closed '^Bad File List$' "$bad" || e2e_fail "Tab to OK and Enter did not close the bad-file window"
[ -n "$viewer" ] && kill "$viewer" 2>/dev/null

main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
sleep 0.5

# ---- Copy by Tab and Enter, a path with "<b>" and "&amp;" ---------------------------------
# The files are listed as "<i>broken.ico", "a&lt;1&gt;.ico" and the long name.
echo -n "untouched" | xclip -selection clipboard
keys "$main" alt+i Down Tab Return
question=$(other_window '^Zintara$' "$main") || e2e_fail "Tab to Copy and Enter asked no question"
sleep 0.7
e2e_shot "$OUT/copy-question-tags.png"
keys "$question" Return
wait_closed '^Zintara$' "$question" || e2e_fail "Enter did not answer the question"
sleep 0.3
check '[ "$(clip)" = "$icons/a&lt;1&gt;.ico" ]' "the clipboard holds '$(clip)', want '$icons/a&lt;1&gt;.ico'"

# Tab to No, Enter: No, the clipboard keeps its text.
echo -n "untouched" | xclip -selection clipboard
keys "$main" alt+i Tab Return
question=$(other_window '^Zintara$' "$main") || e2e_fail "the second Tab to Copy and Enter asked no question"
sleep 0.5
keys "$question" Tab Return
wait_closed '^Zintara$' "$question" || e2e_fail "Tab to No and Enter did not answer the question"
sleep 0.3
check '[ "$(clip)" = "untouched" ]' "Tab to No and Enter changed the clipboard to '$(clip)'"

# ---- Space on Copy, a 251-character file name ---------------------------------------------
keys "$main" alt+i Down Tab space
question=$(other_window '^Zintara$' "$main") || e2e_fail "Tab to Copy and Space asked no question"
sleep 0.7
e2e_shot "$OUT/copy-question-long-name.png"
keys "$question" Return
wait_closed '^Zintara$' "$question" || e2e_fail "Enter did not answer the question about the long name"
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
keys "$main" alt+d
sleep 0.5
import -window root -depth 8 "$work/deep.ppm" 2>/dev/null
convert "$work/deep.ppm" "$OUT/deep-directory.png"
# The directory list (8, 20; 157 x 122 pixels in the client area): the current entry's
# highlight is in view, with text on it.
ox=$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {print $4}')
oy=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/ {print $4}')
verdict=$(python3 - "$work/deep.ppm" "$ox" "$oy" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    start = pos
    while not data[pos:pos + 1].isspace():
        pos += 1
    fields.append(data[start:pos])
pos += 1
w = int(fields[1])
ox, oy = int(sys.argv[2]), int(sys.argv[3])
def px(x, y):
    o = pos + ((oy + y) * w + ox + x) * 3
    return tuple(data[o:o + 3])
# Rows of the list holding a saturated colour (the selection's highlight).
rows = [y for y in range(22, 140) if sum(1 for x in range(10, 163)
        if max(px(x, y)) - min(px(x, y)) > 60) > 40]
if not rows:
    print("no highlighted entry in view")
else:
    y = rows[len(rows) // 2]
    colours = {px(x, y) for x in range(10, 163)}
    print("yes" if len(colours) > 3 else "the highlighted entry shows no text")
EOF
)
check '[ "$verdict" = yes ]' "20 levels deep: $verdict"
e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the program in the deep directory"

rm -rf "$work"
[ "$failures" = 0 ] || e2e_fail "$failures checks failed (screenshots in $OUT)"
echo "keys and texts e2e passed"
