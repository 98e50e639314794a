#!/usr/bin/env bash
# System calls per icon of the real program under Xvfb (1920 x 1080, openbox maximizing the
# window), counted by strace: a run that shows a page of many icons less a run that shows
# one icon, divided by the cells beyond the first; and the calls on the icon files alone
# (stat, open, read, close...: the reader's), per icon. The program is ended by Alt+Q once
# it has been idle for a second, so that nothing after the page counts.
#
# Usage: bench/syscalls_per_icon.sh [BIN_DIR...]   (default: build/bin)
# Cases: the fixtures of bench/make_fixtures.py: ico100k (a page of single-frame bitmap
# icons) and page1000 (icons with PNG frames), each against one (one icon).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
[ $# -gt 0 ] || set -- "$repo/build/bin"
command -v strace >/dev/null || { echo "strace is missing" >&2; exit 2; }
py=/usr/bin/python3
tmp=${TMPDIR:-/tmp}
fix=/dev/shm/zintara-bench
[ -d /dev/shm ] || fix="$tmp/zintara-bench"
"$py" "$here/make_fixtures.py" "$fix"

work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for i in $(seq 100); do n=$(tr -dc '0-9' <"$work/display"); [ -n "$n" ] && break; sleep 0.1; done
export DISPLAY=":$n"
mkdir -p "$work/xdg/openbox" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
cat >"$work/xdg/openbox/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <applications><application class="*" type="normal"><maximized>yes</maximized></application></applications>
</openbox_config>
XML
XDG_CONFIG_HOME="$work/xdg" openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# CPU ticks of a process and its threads.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo gone; }

# One traced run: program directory, fixture directory, trace file.
trace_run() {
    local bin=$1 dir=$2 out=$3 spid tracee last now i
    rm -rf "$work/prog" && cp -a "$bin" "$work/prog"
    printf '[App]\r\nLast Dir=%s\r\n' "$dir" >"$work/prog/zintar.ini"
    (cd "$work" && exec strace -f -qq -y -o "$out" "$work/prog/zintara") &
    spid=$!
    for i in $(seq 100); do tracee=$(pgrep -P "$spid" | head -n 1) && [ -n "$tracee" ] && break; sleep 0.1; done
    # Idle: no CPU used for a whole second.
    last=$(ticks "$tracee")
    for i in $(seq 120); do
        sleep 1
        now=$(ticks "$tracee")
        [ "$now" = "$last" ] && break
        last=$now
    done
    for i in 1 2 3; do
        xdotool search --onlyvisible --name '^Zintara$' windowactivate --sync key --clearmodifiers alt+q >/dev/null 2>&1 || true
        for j in $(seq 50); do kill -0 "$spid" 2>/dev/null || break 2; sleep 0.1; done
    done
    kill "$tracee" 2>/dev/null || true
    wait "$spid" 2>/dev/null || true
}

# Calls in a trace: all of them, those on files under $2 (by name or by descriptor), and
# how many files under $2 were opened.
count() {
    "$py" - "$1" "$2" <<'PY'
import re, sys
path, under = sys.argv[1], sys.argv[2]
calls = icon = 0
opened = set()
for line in open(path, errors="replace"):
    m = re.match(r"\d+\s+(\w+)\(", line)
    if not m or "resumed>" in line:
        continue
    calls += 1
    if under in line:
        icon += 1
        o = re.match(r'\d+\s+openat\(AT_FDCWD[^,]*, "([^"]+)"', line)
        if o and o.group(1).startswith(under) and "= -1" not in line:
            opened.add(o.group(1))
print(calls, icon, len(opened))
PY
}

printf 'machine: %s cores (nproc), load average %s\n' "$(nproc)" "$(cut -d" " -f1-3 /proc/loadavg)"
printf '%-40s %-12s %8s %10s %14s\n' build case cells "calls/icon" "reader/icon"
for bin in "$@"; do
    bin=$(cd "$bin" && pwd)
    trace_run "$bin" "$fix/one" "$work/one.trace"
    read -r one_calls _ _ <<<"$(count "$work/one.trace" "$fix/one/")"
    for name in ico100k page1000; do
        trace_run "$bin" "$fix/$name" "$work/$name.trace"
        read -r calls icon cells <<<"$(count "$work/$name.trace" "$fix/$name/")"
        "$py" -c 'import sys
b, n, calls, one, icon, cells = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
print("%-40s %-12s %8d %10.2f %14.2f" % (b[-40:], n, cells, (calls - one) / max(1, cells - 1), icon / max(1, cells)))' \
            "$bin" "$name" "$calls" "$one_calls" "$icon" "$cells"
    done
done
