# Shared helpers for the end-to-end runs of the real program under Xvfb.
# Source it; call e2e_start_display first. Everything started here is stopped on exit.

e2e_pids=()
e2e_work=""
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The runs look for the windows' English texts: the user's language stays out of them.
export LC_ALL=C.UTF-8
unset LANGUAGE

e2e_cleanup() {
    local p
    for p in "${e2e_pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    # Each run copies the program into its work directory: left behind, every run would
    # keep tens of megabytes. A volume still mounted in it is not crossed.
    [ -n "$e2e_work" ] && { rm -rf --one-file-system "$e2e_work" 2>/dev/null || true; }
    e2e_work=""
}
trap e2e_cleanup EXIT

e2e_fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a free display and a window manager; exports DISPLAY.
e2e_start_display() {
    if ! command -v Xvfb >/dev/null; then
        echo "SKIP: Xvfb is not installed"; exit 0
    fi
    # Xvfb picks a free display itself and reports it, so parallel runs never collide.
    local fdfile n i
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    e2e_pids+=($!)
    for i in $(seq 100); do n=$(tr -dc '0-9' < "$fdfile"); [ -n "$n" ] && break; sleep 0.1; done
    rm -f "$fdfile"
    [ -n "$n" ] || e2e_fail "Xvfb reported no display"
    export DISPLAY=":$n"
    for i in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo >/dev/null 2>&1 || e2e_fail "Xvfb did not come up on $DISPLAY"
    if command -v openbox >/dev/null; then
        openbox >/dev/null 2>&1 &
        e2e_pids+=($!)
        sleep 0.5
    fi
}

# The start of every run: arguments (the program's directory, an output directory for
# screenshots) into E2E_BIN and OUT (absolute), tools checked, a display up, and a private
# copy of the program in $prog inside a fresh work directory $work.
# Usage: e2e_begin "$@" [tool ...]
e2e_begin() {
    E2E_BIN=${1:?program directory}
    OUT=${2:?output directory}
    shift 2
    mkdir -p "$OUT"
    OUT=$(cd "$OUT" && pwd)
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || e2e_fail "$tool is missing (scripts/install-deps.sh)"
    done
    e2e_start_display
    work=$(mktemp -d)
    e2e_work=$work
    prog="$work/program"
    e2e_program_dir "$prog"
}

# Copies the program's directory to $1, so that its settings file is private to the run.
e2e_program_dir() {
    mkdir -p "$1"
    cp -a "$E2E_BIN"/. "$1"/
    rm -f "$1/zintar.ini"
}

# Waits for a window whose name matches $1 (a regular expression); prints its id.
e2e_wait_window() {
    local id i
    for i in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits (at most $3 tenths of a second, 100 unless given) for a visible window named $1
# other than window $2, such as a message box titled like the main window; prints its id.
e2e_other_window() {
    local id i
    for i in $(seq "${3:-100}"); do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            [ "$id" != "$2" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# Waits (at most 5 s) until window $2, named $1, is no longer shown.
e2e_wait_closed() {
    local i
    for i in $(seq 50); do
        xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -qx "$2" || return 0
        sleep 0.1
    done
    return 1
}

# Presses key $3 in window $1 until no window named $2 is shown; a busy machine may lose one.
e2e_press_until_gone() {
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

# Gives window $1 the focus and types the keys after it, E2E_KEY_DELAY ms apart (80).
e2e_keys() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1
    shift
    xdotool key --clearmodifiers --delay "${E2E_KEY_DELAY:-80}" "$@"
}

# Waits until process $1 has ended (at most $2 tenths of a second).
e2e_wait_gone() {
    local i
    for i in $(seq "${2:-50}"); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# Presses Alt+Q in window $1 until process $2 has ended; a busy machine may lose a key
# sent before the window manager has given the window the focus.
e2e_quit() {
    local try
    for try in 1 2 3; do
        xdotool windowactivate --sync "$1" 2>/dev/null
        xdotool key --window "$1" --clearmodifiers alt+q 2>/dev/null
        xdotool key --clearmodifiers alt+q 2>/dev/null
        e2e_wait_gone "$2" 100 && return 0
        kill -0 "$2" 2>/dev/null || return 0
    done
    return 1
}

# The value of key "Last Dir" in section App of a settings file.
e2e_last_dir() {
    tr -d '\r' < "$1" | awk '/^\[/{s=($0=="[App]")} s && /^Last Dir=/{sub(/^Last Dir=/,""); print}'
}

e2e_shot() {
    import -window root "$1" 2>/dev/null || true
}

# An icon file of 32 x 32 pixels in one colour.
e2e_icon() {
    convert -size 32x32 "xc:$2" "$1" 2>/dev/null || cp "$E2E_BIN/../resources/icons/program.ico" "$1"
}

# Screens read back as pixels: e2e_grab takes the screen into $work/shot.ppm (and, given a
# name, a PNG of the same picture into $OUT); e2e_pixels reads it (pixels.py: the colours
# at "x,y" points, or one of its commands). e2e_python runs Python that may import pixels.
e2e_grab() {
    import -window root -depth 8 "$work/shot.ppm" 2>/dev/null
    [ -n "${1:-}" ] && convert "$work/shot.ppm" "$OUT/$1.png" 2>/dev/null
    return 0
}
e2e_pixels() { python3 "$E2E_DIR/pixels.py" "$work/shot.ppm" "$@"; }
e2e_python() { PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$E2E_DIR${PYTHONPATH:+:$PYTHONPATH}" python3 "$@"; }

# Window $1's client area on the screen: its origin into OX and OY, its size into OW, OH.
e2e_origin() {
    local info
    info=$(xwininfo -id "$1")
    OX=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
    OY=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
    OW=$(echo "$info" | awk '/Width:/ {print $2}')
    OH=$(echo "$info" | awk '/Height:/ {print $2}')
}

# The frame the window manager put around window $1: its origin FX, FY and size FW, FH.
e2e_frame() {
    local parent info
    parent=$(xwininfo -children -id "$1" | awk '/Parent window id/ {print $4}')
    info=$(xwininfo -id "$parent")
    FX=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
    FY=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
    FW=$(echo "$info" | awk '/Width:/ {print $2}')
    FH=$(echo "$info" | awk '/Height:/ {print $2}')
}

# Grid cell k of the main window whose client area is at OX, OY, from the layout: the icon
# picture at 2760, 300 twips inside a one-pixel border, cells 32 pixels square at 600 twips
# pitch from 70, filled column by column in $2 rows (4 unless given), each inside its
# selection frame from 25 twips. Sets CELL_X, CELL_Y (the centre, also as CXY "x,y") and
# FRAME_X, FRAME_Y (the frame's top-left pixel); twips to the nearest pixel.
e2e_cell() {
    local rows=${2:-4} c r
    c=$(($1 / rows)); r=$(($1 % rows))
    CELL_X=$((OX + 184 + 1 + (c * 600 + 70 + 7) / 15 + 16))
    CELL_Y=$((OY + 20 + 1 + (r * 600 + 70 + 7) / 15 + 16))
    FRAME_X=$((OX + 184 + 1 + (c * 600 + 25 + 7) / 15))
    FRAME_Y=$((OY + 20 + 1 + (r * 600 + 25 + 7) / 15))
    CXY="$CELL_X,$CELL_Y"
}

# A check that counts its failures in $failures and goes on: check 'COMMAND' "message".
# e2e_failed "message" counts one without a command.
failures=0
e2e_failed() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { eval "$1" || e2e_failed "$2"; }
