#!/usr/bin/env bash
# The real program under a dark desktop colour scheme (a Plasma session's kdeglobals, which
# Qt reads by itself): wherever the layout fixes a light background, the text on it stays
# dark, so the bad-file list, the labels and the name below the grid are readable; the
# themed controls follow the scheme.
#
# Arguments: the program's directory (bin), an output directory for screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_begin "$@" openbox xdotool xwininfo import convert python3
icons="$work/icons"
mkdir -p "$icons/sub" "$work/config"
e2e_icon "$icons/good.ico" green
for i in 1 2 3 4; do echo "not an icon" > "$icons/broken-$i.ico"; done
printf '[App]\r\nLast Dir=%s\r\n' "$icons" > "$prog/zintar.ini"
cat > "$work/config/kdeglobals" <<'EOF'
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
[Colors:View]
BackgroundNormal=27,30,32
BackgroundAlternate=35,38,41
ForegroundNormal=252,252,252
[Colors:Window]
BackgroundNormal=42,46,50
ForegroundNormal=252,252,252
EOF

# The darkest and lightest grey level inside a rectangle of the last screenshot, relative
# to the client area of window $1: x y w h -> "darkest lightest".
levels() {
    e2e_origin "$1"
    e2e_pixels levels $((OX + $2)) $((OY + $3)) "$4" "$5"
}

(cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 \
    exec "$prog/zintara") > "$OUT/zintara.log" 2>&1 &
pid=$!
e2e_pids+=($pid)
bad=$(e2e_wait_window '^Bad File List$') || e2e_fail "no bad-file window"
main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
sleep 1
e2e_grab dark-bad-file-window
# The list (20, 68; 149 x 119 pixels) on its light grey: its text is dark, nothing is light.
read -r darkest lightest <<<"$(levels "$bad" 22 70 120 60)"
check '[ "$darkest" -lt 80 ] && [ "$lightest" -le 200 ]' \
    "the bad-file list's text is not dark on light grey (levels $darkest .. $lightest)"
# The heading above it, as before.
read -r darkest lightest <<<"$(levels "$bad" 10 10 170 40)"
check '[ "$darkest" -lt 80 ]' "the heading is not dark text (levels $darkest .. $lightest)"
# The themed buttons follow the scheme: the OK button (28, 196; 61 x 25) is dark.
read -r darkest lightest <<<"$(levels "$bad" 34 200 20 4)"
check '[ "$lightest" -lt 120 ]' "the OK button does not follow the dark scheme (levels $darkest .. $lightest)"

xdotool windowactivate --sync "$bad" >/dev/null 2>&1
xdotool key --clearmodifiers alt+o
sleep 1
e2e_grab dark-main-window
# The prompt labels (Directories at 8, 4; Icons at 184, 4) and the name below the grid
# (in the file-name panel at 216, 208) are dark text on light grey.
for area in "8 4 60 13 Directories" "184 4 36 13 Icons" "221 212 75 12 FileLabel"; do
    set -- $area
    read -r darkest lightest <<<"$(levels "$main" "$1" "$2" "$3" "$4")"
    check '[ "$darkest" -lt 80 ] && [ "$lightest" -ge 150 ]' "$5 is not dark text on light grey (levels $darkest .. $lightest)"
done
e2e_quit "$main" "$pid" || e2e_fail "Alt+Q did not end the program"
rm -rf "$work"
[ "$failures" = 0 ] || e2e_fail "$failures checks failed (screenshots in $OUT)"
echo "dark theme e2e passed"
