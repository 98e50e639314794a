#!/usr/bin/env bash
# The real program's command line: --help and --version print and exit 0 with no display
# needed; a wrong command line is told on stderr with exit status 2 and no window; DIR
# starts in that directory instead of Last Dir; FILE.ico (also given relative to the
# directory the program was started from) starts in its directory with that icon selected,
# on a later page of the grid. Last Dir is saved at quit as usual.
set -u
. "$(dirname "$0")/lib.sh"
e2e_begin "$@" xclip xdotool
icons="$work/forty icons"
mkdir -p "$icons" "$work/other" "$work/elsewhere"
for i in $(seq -w 0 39); do e2e_icon "$icons/f$i.ico" "rgb($((10#$i * 6)),120,$((250 - 10#$i * 6)))"; done
echo "not an icon" > "$work/notes.txt"
printf '[App]\r\nLast Dir=%s\r\n' "$work/other" > "$prog/zintar.ini"

# $1 the wanted status, then the arguments; fills $out and $err.
run_cli() {
    local want=$1; shift
    out=$(cd "$work/elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$prog/zintara" "$@" 2>"$work/err")
    local rc=$?
    err=$(cat "$work/err")
    [ "$rc" -eq "$want" ] || e2e_fail "zintara $*: exit status $rc, want $want (stderr: $err)"
}

run_cli 0 --version
[ "$out" = "Zintara 1.1" ] || e2e_fail "--version printed '$out'"
run_cli 0 --help
case "$out" in *"Usage: "*zintara*"DIR"*"FILE.ico"*) ;; *) e2e_fail "--help printed '$out'";; esac

# Wrong command lines, each with its message.
run_cli 2 "$work/missing"
case "$err" in *"$work/missing"*) ;; *) e2e_fail "no message naming the missing path: '$err'";; esac
[ -z "$out" ] || e2e_fail "a wrong command line printed on stdout: $out"
run_cli 2 "$work/notes.txt"
case "$err" in *"$work/notes.txt"*) ;; *) e2e_fail "no message for a file that is not an icon: '$err'";; esac
run_cli 2 "$icons" "$work/other"
[ -n "$err" ] || e2e_fail "no message for two arguments"
run_cli 2 --no-such-option
case "$err" in *no-such-option*) ;; *) e2e_fail "no message for an unknown option: '$err'";; esac
run_cli 2 ""
[ -n "$err" ] || e2e_fail "no message for an empty argument"

# Names as the system gives them: one that is not UTF-8 is found by its bytes and printed by
# them, and one with control characters is written with escapes, on one line, nothing sent
# to the terminal.
cp "$icons/f00.ico" "$work/elsewhere/b"$'\xff'".ico"
cp "$icons/f00.ico" "$work/elsewhere/e"$'\e]0;X\a'".ico"
run_cli 0 --info "b"$'\xff'".ico" "e"$'\e]0;X\a'".ico"
case "$out" in "b"$'\xff'".ico: good: "*) ;; *) e2e_fail "--info of a name that is not UTF-8 printed '$out'";; esac
[ "$(printf '%s\n' "$out" | sed -n 2p | cut -d: -f1)" = 'e\u001B]0;X\u0007.ico' ] || e2e_fail "--info printed a terminal escape: '$out'"
printf '%s' "$out" | LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' && e2e_fail "--info printed control characters"
run_cli 2 "$work/gone"$'\n'"x"
case "$err" in *"$work/gone\u000Ax: no such directory or file"*) ;; *) e2e_fail "the message of a missing name with a line feed: '$err'";; esac

# With a display: still no window, and the same status.
(cd "$work/elsewhere" && exec "$prog/zintara" "$work/missing") 2>/dev/null &
pid=$!
e2e_wait_gone "$pid" 100 || e2e_fail "a wrong command line did not end the program"
wait "$pid"
[ $? -eq 2 ] || e2e_fail "a wrong command line under a display did not end with status 2"
[ -z "$(xdotool search --name '^Zintara$' 2>/dev/null)" ] || e2e_fail "a wrong command line opened a window"
grep -q "Last Dir=$work/other" "$prog/zintar.ini" || e2e_fail "a wrong command line touched the settings"

# Copies the selected icon's name through the question box; prints the clipboard.
copy_selected() {
    local q
    echo -n "untouched" | xclip -selection clipboard
    e2e_keys "$1" alt+c
    q=$(e2e_other_window '^Zintara$' "$1" 50) || e2e_fail "Alt+C asked no question"
    sleep 0.3
    e2e_keys "$q" Return
    sleep 0.5
    xclip -o -selection clipboard
}

# DIR: the window shows DIR, not the saved directory; quitting saves DIR.
(cd "$work/elsewhere" && exec "$prog/zintara" "$icons") &
pid=$!
e2e_pids+=($pid)
win=$(e2e_wait_window '^Zintara$') || e2e_fail "zintara DIR showed no window"
sleep 1
[ "$(readlink "/proc/$pid/cwd")" = "$icons" ] || e2e_fail "zintara DIR shows $(readlink /proc/$pid/cwd)"
clip=$(copy_selected "$win")
[ "$clip" = "$icons/f00.ico" ] || e2e_fail "zintara DIR selected '$clip', want the first icon"
e2e_quit "$win" "$pid" || e2e_fail "zintara DIR did not end"
[ "$(e2e_last_dir "$prog/zintar.ini")" = "$icons" ] || e2e_fail "Last Dir after zintara DIR: $(cat "$prog/zintar.ini")"

# FILE.ico, relative to where the program was started: its directory with that icon
# selected, on a page of its own beyond the first.
printf '[App]\r\nLast Dir=%s\r\n' "$work/other" > "$prog/zintar.ini"
(cd "$work" && exec "$prog/zintara" "forty icons/f37.ico") &
pid=$!
e2e_pids+=($pid)
win=$(e2e_wait_window '^Zintara$') || e2e_fail "zintara FILE.ico showed no window"
sleep 1
[ "$(readlink "/proc/$pid/cwd")" = "$icons" ] || e2e_fail "zintara FILE.ico shows $(readlink /proc/$pid/cwd)"
e2e_shot "$OUT/file-selected.png"
clip=$(copy_selected "$win")
[ "$clip" = "$icons/f37.ico" ] || e2e_fail "zintara FILE.ico selected '$clip', want '$icons/f37.ico'"
# The selection moves on from there as usual (37 is no multiple of the rows, so the icon
# above is in the same column).
e2e_keys "$win" alt+i Up
clip=$(copy_selected "$win")
[ "$clip" = "$icons/f36.ico" ] || e2e_fail "Up after zintara FILE.ico selected '$clip'"
e2e_quit "$win" "$pid" || e2e_fail "zintara FILE.ico did not end"
[ "$(e2e_last_dir "$prog/zintar.ini")" = "$icons" ] || e2e_fail "Last Dir after zintara FILE.ico: $(cat "$prog/zintar.ini")"

rm -rf "$work"
echo "PASS"
