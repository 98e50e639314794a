#!/usr/bin/env bash
# Times the real program under Xvfb (1920 x 1080, openbox maximizing the window) from exec
# to the last cell painted, read from the X server's damage reports (bench/window_timing.py),
# with its resident memory then, beside a build of an earlier commit on the same display.
#
# Usage: bench/program_timing.sh [-n RUNS] [-b COMMIT] [-f FLOOR] [BIN_DIR]
#   BIN_DIR   the program's directory to time (default: build/bin)
#   -b COMMIT the commit to compare with (default bbb72f6), built once in
#             ${TMPDIR:-/tmp}/zintara-base-COMMIT
#   -f FLOOR  the minimal Qt window to time beside the start-up (default: the build's
#             bench/floor_window, next to BIN_DIR)
#   -n RUNS   runs of each case and build (default 5); medians are printed
# Cases: one icon (start-up), beside the minimal window (one QLabel: the floor); 1,000 icons
# with PNG frames (also on 4 cores: taskset -c 0-3), 100,000 .ico files (first page, then the
# next page by Page Down), 100,000 other files with 10 icons, 300,000 .ico files (first page,
# beside `ls -f` of the directory), and 28 icons on a FUSE file system whose every call takes
# 50 ms (tests/e2e/slowfs.py; as root, with /dev/fuse and python3-fusepy): the first window
# and the page. The fixtures go to /dev/shm/zintara-bench (made once by
# bench/make_fixtures.py).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
runs=5
base=bbb72f6
floor=""
while getopts "n:b:f:" o; do
    case $o in
    n) runs=$OPTARG ;;
    b) base=$OPTARG ;;
    f) floor=$OPTARG ;;
    *) sed -n '2,22p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
new_bin=$(cd "${1:-$repo/build/bin}" && pwd)
floor=${floor:-$new_bin/../bench/floor_window}
py=/usr/bin/python3
tmp=${TMPDIR:-/tmp}

# ---- the build to compare with ---------------------------------------------------------
base_dir="$tmp/zintara-base-$base"
if [ ! -x "$base_dir/build/bin/zintara" ]; then
    echo "building $base in $base_dir ..." >&2
    rm -rf "$base_dir" && mkdir -p "$base_dir/src"
    git -C "$repo" archive "$base" | tar -x -C "$base_dir/src"
    cmake -S "$base_dir/src" -B "$base_dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZINTARA_TESTS=OFF -DZINTARA_BENCH=OFF >/dev/null
    cmake --build "$base_dir/build" -j "${JOBS:-6}" --target zintara >/dev/null
fi
base_bin="$base_dir/build/bin"

# ---- fixtures and display ---------------------------------------------------------------
fix=/dev/shm/zintara-bench
[ -d /dev/shm ] || fix="$tmp/zintara-bench"
"$py" "$here/make_fixtures.py" "$fix"

work=$(mktemp -d)
pids=()
slow=""
cleanup() {
    if [ -n "$slow" ] && mountpoint -q "$slow/mnt" 2>/dev/null; then
        umount "$slow/mnt" 2>/dev/null || umount -l "$slow/mnt" 2>/dev/null
    fi
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fdfile="$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
pids+=($!)
for i in $(seq 100); do n=$(tr -dc '0-9' <"$fdfile"); [ -n "$n" ] && break; sleep 0.1; done
export DISPLAY=":$n"
mkdir -p "$work/xdg/openbox"
cat >"$work/xdg/openbox/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <applications><application class="*" type="normal"><maximized>yes</maximized></application></applications>
</openbox_config>
XML
XDG_CONFIG_HOME="$work/xdg" openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# One run: build directory, fixture directory, extra command words; prints its JSON line.
run_once() {
    local bin=$1 dir=$2 next=$3
    shift 3
    rm -rf "$work/prog" && cp -a "$bin" "$work/prog"
    printf '[App]\r\nLast Dir=%s\r\n' "$dir" >"$work/prog/zintar.ini"
    local steps=()
    # The next page: select the first cell (the grid takes the focus), then Page Down.
    [ "$next" = next ] && steps=(--step "xdotool mousemove 204 60 click 1" --step "xdotool key Next")
    (cd "$work" && "$py" "$here/window_timing.py" --quiet 1.5 "${steps[@]}" "$@" "$work/prog/zintara")
}

# Median of the figures a Python expression takes from the JSON lines on stdin.
median() {
    "$py" -c '
import json, statistics, sys
vals = []
for line in sys.stdin:
    try:
        r = json.loads(line)
        v = eval(sys.argv[1], {}, {"r": r})
    except Exception:
        continue
    if v is not None:
        vals.append(v)
print(statistics.median(vals) if vals else "nan")' "$1"
}

printf 'machine: %s cores (nproc), load average %s\n' "$(nproc)" "$(cut -d" " -f1-3 /proc/loadavg)"
printf '%-34s %10s %10s %7s %10s %10s\n' case "today (s)" "now (s)" ratio "today MB" "now MB"
case_row() {
    local name=$1 dir=$2 next=$3 expr=$4 rss=$5
    shift 5
    local b=() w=() i
    for i in $(seq "$runs"); do
        b+=("$(run_once "$base_bin" "$dir" "$next" "$@")")
        w+=("$(run_once "$new_bin" "$dir" "$next" "$@")")
    done
    local bt wt bm wm
    bt=$(printf '%s\n' "${b[@]}" | median "$expr")
    wt=$(printf '%s\n' "${w[@]}" | median "$expr")
    bm=$(printf '%s\n' "${b[@]}" | median "$rss")
    wm=$(printf '%s\n' "${w[@]}" | median "$rss")
    "$py" -c 'import sys
n, bt, wt, bm, wm = sys.argv[1], *map(float, sys.argv[2:])
print("%-34s %10.3f %10.3f %7.2f %10.1f %10.1f" % (n, bt, wt, wt / bt if bt else float("nan"), bm / 1024, wm / 1024))' \
        "$name" "$bt" "$wt" "$bm" "$wm"
}
# The floor: the minimal window, runs interleaved with the program's start-up.
if [ -x "$floor" ]; then
    fl=()
    for i in $(seq "$runs"); do
        fl+=("$(cd "$work" && "$py" "$here/window_timing.py" --quiet 1.5 "$floor")")
    done
    floor_s=$(printf '%s\n' "${fl[@]}" | median 'r["last_s"]')
    floor_mb=$(printf '%s\n' "${fl[@]}" | median 'r["rss_kb"] / 1024')
    printf '%-34s %10s %10.3f %7s %10s %10.1f\n' "minimal Qt window (floor)" - "$floor_s" - - "$floor_mb"
fi
case_row "one icon (start-up)" "$fix/one" - 'r["last_s"]' 'r["rss_kb"]'
case_row "1,000 icons, PNG frames" "$fix/page1000" - 'r["last_s"]' 'r["rss_kb"]'
case_row "1,000 icons, PNG frames, 4 cores" "$fix/page1000" - 'r["last_s"]' 'r["rss_kb"]' taskset -c 0-3
case_row "100,000 .ico: first page" "$fix/ico100k" - 'r["last_s"]' 'r["rss_kb"]'
case_row "100,000 .ico: next page" "$fix/ico100k" next 'r["steps_s"][1]' 'r["steps_rss_kb"][1]'
case_row "100,000 others + 10 icons" "$fix/other100k" - 'r["last_s"]' 'r["rss_kb"]'
case_row "300,000 .ico: first page" "$fix/ico300k" - 'r["last_s"]' 'r["rss_kb"]'
ls_s=$(for i in $(seq "$runs"); do
    "$py" -c 'import subprocess, sys, time
t = time.monotonic()
subprocess.run(["ls", "-f", sys.argv[1]], stdout=subprocess.DEVNULL, check=True)
print("{\"s\": %.4f}" % (time.monotonic() - t))' "$fix/ico300k"
done | median 'r["s"]')
printf '%-34s %10s %10.3f\n' "ls -f of the 300,000" - "$ls_s"

# The slow volume: 28 icons behind a FUSE file system of 50 ms a call.
if [ "$(id -u)" -eq 0 ] && [ -c /dev/fuse ] && "$py" -c 'import fusepy' 2>/dev/null; then
    slow="$work/slow"
    mkdir -p "$slow/server/icons" "$slow/mnt"
    for i in $(seq 0 27); do cp "$fix/page1000/icon$(printf %06d $((i * 2)))".ico "$slow/server/icons/icon$i.ico"; done
    echo "delay=0.05" >"$slow/control"
    "$py" "$repo/tests/e2e/slowfs.py" "$slow/server" "$slow/mnt" "$slow/control" >"$slow/log" 2>&1 &
    pids+=($!)
    for i in $(seq 100); do mountpoint -q "$slow/mnt" && break; sleep 0.1; done
    if mountpoint -q "$slow/mnt"; then
        case_row "28 icons, 50 ms a call: window" "$slow/mnt/icons" - 'r["first_s"]' 'r["rss_kb"]'
        case_row "28 icons, 50 ms a call: page" "$slow/mnt/icons" - 'r["last_s"]' 'r["rss_kb"]'
    else
        echo "slow volume: the FUSE file system did not mount ($(tail -n 1 "$slow/log"))"
    fi
else
    echo "slow volume: skipped (needs root, /dev/fuse and python3-fusepy)"
fi
