#!/usr/bin/env bash
# Times the real program under Xvfb (1920 x 1080, openbox maximizing the window) from exec
# to the last cell painted, read from the X server's damage reports (bench/window_timing.py),
# with its resident memory then, beside a build of an earlier commit on the same display.
#
# Usage: bench/program_timing.sh [-n RUNS] [-b COMMIT] [BIN_DIR]
#   BIN_DIR   the program's directory to time (default: build/bin)
#   -b COMMIT the commit to compare with (default bbb72f6), built once in
#             ${TMPDIR:-/tmp}/zintara-base-COMMIT
#   -n RUNS   runs of each case and build (default 5); medians are printed
# Cases: one icon (start-up), 1,000 icons with PNG frames (also on 4 cores: taskset -c 0-3),
# 100,000 .ico files (first page, then the next page by Page Down), 100,000 other files with
# 10 icons. The fixtures go to /dev/shm/zintara-bench (made once by bench/make_fixtures.py).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
runs=5
base=bbb72f6
while getopts "n:b:" o; do
    case $o in
    n) runs=$OPTARG ;;
    b) base=$OPTARG ;;
    *) sed -n '2,15p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
new_bin=$(cd "${1:-$repo/build/bin}" && pwd)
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
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"; }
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
case_row "one icon (start-up)" "$fix/one" - 'r["last_s"]' 'r["rss_kb"]'
case_row "1,000 icons, PNG frames" "$fix/page1000" - 'r["last_s"]' 'r["rss_kb"]'
case_row "1,000 icons, PNG frames, 4 cores" "$fix/page1000" - 'r["last_s"]' 'r["rss_kb"]' taskset -c 0-3
case_row "100,000 .ico: first page" "$fix/ico100k" - 'r["last_s"]' 'r["rss_kb"]'
case_row "100,000 .ico: next page" "$fix/ico100k" next 'r["steps_s"][1]' 'r["steps_rss_kb"][1]'
case_row "100,000 others + 10 icons" "$fix/other100k" - 'r["last_s"]' 'r["rss_kb"]'
