#!/usr/bin/env bash
# The real program as a native Wayland client (QT_QPA_PLATFORM=wayland, Qt's qt6-wayland
# platform) under a headless sway: its window appears as an xdg-shell window named
# "Zintara" with the desktop entry's app id, and Copy (Alt+C, then Enter for Yes) puts the
# selected icon's full file name on the Wayland clipboard. Keys come from a virtual
# keyboard (wtype); the clipboard is read with wl-paste. sway refuses to run as root, so a
# run as root runs the whole session as the user nobody.
# Skipped where sway, wtype, wl-paste or Qt's Wayland platform is not installed.
#
# Arguments: the program's directory (bin), an output directory for screenshots.
set -u
E2E_BIN=$1
OUT=$2
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
for tool in sway swaymsg wtype wl-paste python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 0; }
done
. "$(dirname "$0")/lib.sh"

as_user=()
if [ "$(id -u)" = 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
prog="$work/program"
e2e_program_dir "$prog"
mkdir -p "$work/icons" "$work/runtime"
e2e_icon "$work/icons/a.ico" crimson
e2e_icon "$work/icons/b.ico" royalblue
chmod 755 "$work"
chmod 700 "$work/runtime"
[ ${#as_user[@]} -gt 0 ] && chown -R nobody:nogroup "$work"

# Every command of the session runs as "${session[@]}" COMMAND and sees only this
# environment: no X display to fall back on.
session=("${as_user[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work" LANG=C.UTF-8
         XDG_RUNTIME_DIR="$work/runtime")
# Windows float at their own size, as on a desktop (tiled, the window would be resized at
# once, which reloads the grid from its first icon).
echo 'for_window [app_id=".*"] floating enable' > "$work/sway.config"
"${session[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$work/sway.config" \
    >"$OUT/sway.log" 2>&1 &
e2e_pids+=($!)
display="" ipc=""
for i in $(seq 100); do
    display=$(cd "$work/runtime" && ls wayland-? 2>/dev/null | head -n 1)
    ipc=$(ls "$work"/runtime/sway-ipc.*.sock 2>/dev/null | head -n 1)
    [ -n "$display" ] && [ -n "$ipc" ] && break
    sleep 0.1
done
[ -n "$display" ] && [ -n "$ipc" ] || e2e_fail "sway did not start: $(tail -n 5 "$OUT/sway.log")"
session+=(WAYLAND_DISPLAY="$display" SWAYSOCK="$ipc")

# The windows sway shows, one a line: shell, app id, name.
windows() {
    "${session[@]}" swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("shell"):
        print(n["shell"], n.get("app_id") or "-", n.get("name") or "-", sep="\t")
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}
# Keys through a virtual keyboard that stays a moment before and after, so that the
# focused window has taken the new keyboard before the first key comes.
keys() { "${session[@]}" wtype -s 400 "$@" -s 400; }

"${session[@]}" QT_QPA_PLATFORM=wayland "$prog/zintara" "$work/icons/b.ico" >"$OUT/zintara.log" 2>&1 &
pid=$!
e2e_pids+=($pid)
for i in $(seq 100); do
    windows | grep -q "io.github.zintara.zintara" && break
    if ! kill -0 "$pid" 2>/dev/null; then
        grep -q 'platform plugin "wayland"' "$OUT/zintara.log" && { echo "SKIP: Qt's Wayland platform (qt6-wayland) is not installed"; exit 0; }
        e2e_fail "the program ended: $(cat "$OUT/zintara.log")"
    fi
    sleep 0.1
done
[ "$(windows | head -n 1)" = "$(printf 'xdg_shell\tio.github.zintara.zintara\tZintara')" ] \
    || e2e_fail "no native Wayland window of the program: $(windows)"
sleep 0.5
if command -v grim >/dev/null; then
    "${session[@]}" grim "$work/screen.png" && cp "$work/screen.png" "$OUT/screen.png"
fi

keys -M alt -k c -m alt
for i in $(seq 50); do [ "$(windows | wc -l)" -ge 2 ] && break; sleep 0.1; done
[ "$(windows | wc -l)" -ge 2 ] || e2e_fail "Copy asked nothing: $(windows)"
keys -k Return
name=""
for i in $(seq 50); do
    name=$("${session[@]}" timeout 5 wl-paste -n 2>/dev/null)
    [ "$name" = "$work/icons/b.ico" ] && break
    sleep 0.1
done
[ "$name" = "$work/icons/b.ico" ] || e2e_fail "the clipboard holds '$name', not $work/icons/b.ico"
[ "$(windows | wc -l)" = 1 ] || e2e_fail "the question stayed open: $(windows)"

keys -M alt -k q -m alt
e2e_wait_gone "$pid" 100 || e2e_fail "Alt+Q did not end the program"
[ "$(e2e_last_dir "$prog/zintar.ini")" = "$work/icons" ] || e2e_fail "Last Dir not saved: $(cat "$prog/zintar.ini")"
echo "PASS"
