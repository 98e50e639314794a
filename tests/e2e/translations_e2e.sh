#!/usr/bin/env bash
# The real program in the user's language: under LANG=de_DE.UTF-8 a directory with a broken
# icon opens the German bad-file window, whose Help (Alt+H, "&Hilfe") opens the help viewer
# with its German caption; the installed program finds its catalogue in the installed layout
# (French here); under LC_ALL=C.UTF-8 the same window is English.
set -u
. "$(dirname "$0")/lib.sh"
e2e_begin "$@" cmake
build=$(cd "$E2E_BIN/.." && pwd)
mkdir -p "$work/icons" "$work/home"
e2e_icon "$work/icons/good.ico" blue
echo "not an icon" > "$work/icons/broken.ico"

# Starts program $1 in the icon directory with the locale settings $2...; sets pid.
start_in() {
    local program=$1; shift
    (cd "$work" && exec env -u LC_ALL -u LANGUAGE HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$@" \
        "$program" "$work/icons") &
    pid=$!
    e2e_pids+=($pid)
}
# Ends the program whose bad-file window is $1: OK (Enter), then quit (Alt+$2).
finish() {
    local main
    xdotool windowactivate --sync "$1" key --clearmodifiers Return 2>/dev/null
    main=$(e2e_wait_window '^Zintara$') || e2e_fail "no main window"
    for try in 1 2 3; do
        xdotool windowactivate --sync "$main" key --clearmodifiers "alt+$2" 2>/dev/null
        e2e_wait_gone "$pid" 50 && return 0
    done
    e2e_fail "Alt+$2 did not end the program"
}

start_in "$prog/zintara" LANG=de_DE.UTF-8
bad=$(e2e_wait_window '^Liste fehlerhafter Dateien$') || e2e_fail "no German bad-file window"
sleep 0.5
xdotool windowactivate --sync "$bad" key --clearmodifiers alt+h
e2e_wait_window '^The Bad File List - Zintara-Hilfe$' >/dev/null || e2e_fail "the help viewer has no German caption"
e2e_shot "$OUT/german.png"
viewer=$(pgrep -f -- "^$prog/zintara-help " | head -n 1)
[ -n "$viewer" ] && { e2e_pids+=($viewer); kill "$viewer"; }
finish "$bad" e

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; e2e_fail "cmake --install failed"; }
[ -f "$work/prefix/share/zintara/translations/zintara_fr.qm" ] || e2e_fail "the French catalogue is not installed"
start_in "$work/prefix/bin/zintara" LANG=fr_FR.UTF-8
# (".*" for the "é": xdotool may match the name byte by byte)
bad=$(e2e_wait_window '^Liste des fichiers d.*fectueux$') || e2e_fail "no French bad-file window from the installed program"
finish "$bad" q

start_in "$prog/zintara" LANG=de_DE.UTF-8 LC_ALL=C.UTF-8
bad=$(e2e_wait_window '^Bad File List$') || e2e_fail "no English bad-file window under LC_ALL=C.UTF-8"
finish "$bad" q

rm -rf "$work"
echo "PASS"
