#!/usr/bin/python3
"""Times a program from exec to its last paint: the X server's damage reports of the screen.

Usage: window_timing.py [--quiet SECONDS] [--timeout SECONDS] [--shot FILE] [--step CMD]...
                        PROGRAM [ARG ...]

Runs PROGRAM on $DISPLAY and listens to every change of the screen's contents (the DAMAGE
extension, raw rectangles, on the root window and what it holds). The program's page is
taken as done when the screen has stayed still for --quiet seconds (default 1.5); the time of
the last change before that, from the exec, is the figure. The program is then ended
(SIGKILL: nothing of it is measured after the figure). Prints one line of JSON:
  {"first_s": ..., "last_s": ..., "events": ..., "rss_kb": ..., "timed_out": false}
rss_kb is the program's resident memory when the screen went still; --shot saves a
screenshot of it then. Each --step CMD (a shell command, e.g. xdotool key Next) runs after
the screen went still, and is timed the same way, from its start to the last change before
the screen is still again: "steps_s" lists those figures, "steps_rss_kb" the memory after each.
"""
import json
import os
import select
import signal
import subprocess
import sys
import time

from Xlib import X, display
from Xlib.ext import damage


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def main(argv):
    quiet, timeout, shot, steps = 1.5, 120.0, None, []
    while argv and argv[0].startswith("--"):
        opt = argv.pop(0)
        if opt == "--quiet":
            quiet = float(argv.pop(0))
        elif opt == "--step":
            steps.append(argv.pop(0))
        elif opt == "--shot":
            shot = argv.pop(0)
        elif opt == "--timeout":
            timeout = float(argv.pop(0))
        else:
            sys.exit(__doc__)
    if not argv:
        sys.exit(__doc__)

    d = display.Display()
    if not d.has_extension("DAMAGE"):
        sys.exit("the X server has no DAMAGE extension")
    d.damage_query_version()
    root = d.screen().root
    root.damage_create(damage.DamageReportRawRectangles)
    d.sync()
    while d.pending_events():  # anything already on the screen is not the program's
        d.next_event()

    def until_still(t0, proc):
        """The first and last change after t0, once the screen has been still for `quiet`."""
        first = last = None
        events = 0
        while True:
            now = time.monotonic()
            if last is not None and now - last >= quiet:
                return first, last, events, False
            if now - t0 > timeout or proc.poll() is not None:
                return first, last, events, proc.poll() is None
            wait = quiet if last is None else max(0.0, quiet - (now - last))
            if not d.pending_events():
                select.select([fd], [], [], min(wait, 0.1))
            while d.pending_events():
                e = d.next_event()
                if e.type == d.extension_event.DamageNotify:
                    stamp = time.monotonic()
                    events += 1
                    first = first if first is not None else stamp
                    last = stamp

    fd = d.fileno()
    t0 = time.monotonic()
    proc = subprocess.Popen(argv)
    first, last, events, timed_out = until_still(t0, proc)
    memory = rss_kb(proc.pid)
    step_times, step_memory = [], []
    for cmd in steps:
        if timed_out or proc.poll() is not None:
            break
        ts = time.monotonic()
        subprocess.run(cmd, shell=True, check=False)
        _, slast, _, timed_out = until_still(ts, proc)
        step_times.append(None if slast is None else round(slast - ts, 4))
        step_memory.append(rss_kb(proc.pid))
    if shot:
        subprocess.run(["import", "-window", "root", shot], check=False)
    if proc.poll() is None:
        os.kill(proc.pid, signal.SIGKILL)
    proc.wait()
    print(json.dumps({
        "first_s": None if first is None else round(first - t0, 4),
        "last_s": None if last is None else round(last - t0, 4),
        "events": events,
        "rss_kb": memory,
        "steps_s": step_times,
        "steps_rss_kb": step_memory,
        "timed_out": timed_out,
    }))


if __name__ == "__main__":
    main(sys.argv[1:])
