#!/usr/bin/env bash
# The bad-file window's Help button opens the help viewer at the bad-file topic while the
# bad-file window stays open and usable, and can be pressed again.
set -u
. "$(dirname "$0")/lib.sh"
e2e_begin "$@"
mkdir -p "$work/icons"
e2e_icon "$work/icons/good.ico" blue
echo "not an icon" > "$work/icons/broken.ico"
printf '[App]\r\nLast Dir=%s\r\n' "$work/icons" > "$prog/zintar.ini"

(cd "$work" && exec "$prog/zintara") &
main=$!
e2e_pids+=($main)
bad=$(e2e_wait_window '^Bad File List$') || e2e_fail "no bad-file window for the broken icon"
sleep 0.5
xdotool windowactivate --sync "$bad" key --clearmodifiers alt+h
help=$(e2e_wait_window '^The Bad File List - Zintara Help$') || e2e_fail "Help opened no viewer at the bad-file topic"
sleep 0.5
e2e_shot "$OUT/bad-file-window-and-help.png"
viewer=$(pgrep -f -- "^$prog/zintara-help " | head -n 1)
[ -n "$viewer" ] && e2e_pids+=($viewer)

# The bad-file window is still there, and its Help works a second time.
xdotool search --onlyvisible --name '^Bad File List$' >/dev/null || e2e_fail "the bad-file window closed with Help"
xdotool windowactivate --sync "$bad" key --clearmodifiers alt+h
sleep 1
[ "$(pgrep -f -- "^$prog/zintara-help " | wc -l)" -eq 1 ] || e2e_fail "a second Help started a second viewer"
xdotool search --onlyvisible --name '^Bad File List$' >/dev/null || e2e_fail "the bad-file window closed with the second Help"

# And it is still usable: OK (Alt+O) closes it, the program goes on with its grid.
xdotool windowactivate --sync "$bad" key --clearmodifiers alt+o
for i in $(seq 50); do
    xdotool search --onlyvisible --name '^Bad File List$' >/dev/null || break
    sleep 0.1
done
xdotool search --onlyvisible --name '^Bad File List$' >/dev/null && e2e_fail "Alt+O did not close the bad-file window"
kill -0 "$main" 2>/dev/null || e2e_fail "the program ended"
e2e_shot "$OUT/after-ok.png"
mainwin=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
e2e_quit "$mainwin" "$main" || e2e_fail "the program did not end"
[ -n "$viewer" ] && kill "$viewer" 2>/dev/null
rm -rf "$work"
echo "bad-file help e2e passed"
