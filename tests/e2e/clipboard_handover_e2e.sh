#!/usr/bin/env bash
# A copied name can still be pasted after the program has ended: quitting hands the
# clipboard to the desktop's clipboard manager. With a manager that fetches target by target
# and one that fetches them in one MULTIPLE request, Copy (Yes) then Alt+Q leaves the full
# name on the clipboard and Last Dir saved. A name another program copied later stays
# untouched. With no manager, and with one that never answers, the program still ends.
# Ended by the session instead (SIGTERM, SIGHUP, SIGINT) it does the same as Alt+Q; when its
# display goes away, Last Dir is still saved.
set -u
. "$(dirname "$0")/lib.sh"
command -v xclip >/dev/null || { echo "SKIP: xclip is not installed"; exit 0; }
e2e_begin "$@" xdotool
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || e2e_fail "python3-xlib is missing (scripts/install-deps.sh)"
here=$(cd "$(dirname "$0")" && pwd)

clipboard() { xclip -o -selection clipboard "$@" 2>/dev/null; }

# Starts a clipboard manager with option $1 (may be empty); sets $manager, its log $mlog.
start_manager() {
    local ready=$work/manager-ready i
    rm -f "$ready"
    mlog=$work/manager-$RANDOM.log
    /usr/bin/python3 "$here/clipboard_manager.py" $1 "$ready" >"$mlog" 2>&1 &
    manager=$!
    e2e_pids+=($manager)
    for i in $(seq 100); do [ -s "$ready" ] && return 0; sleep 0.1; done
    e2e_fail "the clipboard manager $1 did not start: $(cat "$mlog")"
}
stop_manager() { kill "$manager" 2>/dev/null; wait "$manager" 2>/dev/null; }

# Opens the program on directory $1 holding one icon, copies its name (Alt+C, Yes); sets
# $pid, $main and $name.
open_and_copy() {
    name="$1/red.ico"
    mkdir -p "$1"
    e2e_icon "$name" red
    printf '[App]\r\nLast Dir=%s\r\n' "$1" > "$prog/zintar.ini"
    (cd "$work" && exec "$prog/zintara") &
    pid=$!
    e2e_pids+=($pid)
    main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
    sleep 1
    e2e_keys "$main" alt+c
    local question
    question=$(e2e_other_window '^Zintara$' "$main") || e2e_fail "Alt+C asked no question"
    sleep 0.3
    [ -n "${2:-}" ] && e2e_shot "$2"
    e2e_keys "$question" Return
    sleep 0.5
    [ "$(clipboard)" = "$name" ] || e2e_fail "Copy put '$(clipboard)' on the clipboard, want '$name'"
}

# Alt+Q; the program must end (a generous limit: the hand-over waits about a second).
quit_program() {
    local started=$(date +%s%N)
    e2e_quit "$main" "$pid" || e2e_fail "$1: the program did not end after Alt+Q"
    echo "$1: ended $(( ($(date +%s%N) - started) / 1000000 )) ms after the first Alt+Q"
    [ "$(e2e_last_dir "$prog/zintar.ini")" = "$2" ] || e2e_fail "$1: Last Dir is $(cat "$prog/zintar.ini")"
}

# ---- a manager takes the name at the end, target by target or with MULTIPLE -----------
# mode | directory | what STRING (Latin-1) must hold, or - where the name is not Latin-1
cases="
|$work/icônes|$work/icônes/red.ico
--multiple|$work/значки €|-
"
while IFS='|' read -r mode dir latin1; do
    [ -n "$dir" ] || continue
    start_manager "$mode"
    open_and_copy "$dir" "$OUT/question${mode}.png"
    quit_program "manager $mode" "$dir"
    sleep 0.3
    got=$(clipboard)
    [ "$got" = "$name" ] || e2e_fail "manager $mode: after quitting the clipboard holds '$got', want '$name' (manager: $(cat "$mlog"))"
    grep -q '^saved UTF8_STRING' "$mlog" || e2e_fail "manager $mode saved no UTF8_STRING: $(cat "$mlog")"
    if [ "$latin1" = - ]; then
        clipboard -t STRING >/dev/null && e2e_fail "manager $mode: a name outside Latin-1 was offered as STRING"
    else
        [ "$(clipboard -t STRING | iconv -f latin1 -t utf-8)" = "$latin1" ] || e2e_fail "manager $mode: STRING holds '$(clipboard -t STRING)'"
    fi
    stop_manager
done <<< "$cases"

# ---- the clipboard belongs to another program at the end: it is left alone ------------
start_manager ""
open_and_copy "$work/later"
printf 'copied later' | xclip -selection clipboard -quiet >/dev/null 2>&1 &
e2e_pids+=($!)
sleep 0.5
[ "$(clipboard)" = "copied later" ] || e2e_fail "the other program's copy did not take the clipboard"
quit_program "not the owner" "$work/later"
[ "$(clipboard)" = "copied later" ] || e2e_fail "quitting replaced another program's clipboard with '$(clipboard)'"
grep -q '^saved' "$mlog" && e2e_fail "the program handed over a clipboard it did not own: $(cat "$mlog")"
stop_manager

# ---- no manager, and a manager that never answers: the program still ends -------------
open_and_copy "$work/alone"
quit_program "no manager" "$work/alone"
start_manager --mute
open_and_copy "$work/mute"
quit_program "silent manager" "$work/mute"
stop_manager

# ---- the session ends the program: as Quit, with the name handed over -----------------
for sig in TERM HUP INT; do
    start_manager ""
    open_and_copy "$work/signal-$sig"
    started=$(date +%s%N)
    kill -s "$sig" "$pid"
    e2e_wait_gone "$pid" 100 || e2e_fail "SIG$sig did not end the program"
    echo "SIG$sig: ended $(( ($(date +%s%N) - started) / 1000000 )) ms after the signal"
    [ "$(e2e_last_dir "$prog/zintar.ini")" = "$work/signal-$sig" ] || e2e_fail "SIG$sig: Last Dir is $(cat "$prog/zintar.ini")"
    sleep 0.3
    [ "$(clipboard)" = "$name" ] || e2e_fail "SIG$sig: after the end the clipboard holds '$(clipboard)', want '$name'"
    grep -q '^saved UTF8_STRING' "$mlog" || e2e_fail "SIG$sig: the manager saved nothing: $(cat "$mlog")"
    stop_manager
done

# ---- the display goes away: Last Dir is saved all the same -----------------------------
open_and_copy "$work/display-gone"
kill "${e2e_pids[0]}"   # the display server, started first
e2e_wait_gone "$pid" 100 || e2e_fail "the program outlived its display"
[ "$(e2e_last_dir "$prog/zintar.ini")" = "$work/display-gone" ] || e2e_fail "display gone: Last Dir is $(cat "$prog/zintar.ini")"

rm -rf "$work"
echo "clipboard hand-over e2e passed"
