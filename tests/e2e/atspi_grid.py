#!/usr/bin/python3
# Reads the program's icon grid from outside, through the AT-SPI bus, as a screen reader
# does: after each key sent to the window it waits until the grid's selected cell is the
# expected one, and prints what it read then (the cell's name, description and states,
# and the focus events that arrived since the key).
#
# Usage: atspi_grid.py WINDOW-ID FIRST-NAME [KEY EXPECTED-NAME]...
# Exits 1 with the transcript so far when a reading is not what was expected.
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 15.0
DEBUG = bool(os.environ.get('ATSPI_DEBUG'))


def log(text):
    print(text, flush=True)


def states(acc):
    s = acc.getState()
    names = []
    for state, word in ((pyatspi.STATE_SELECTED, 'selected'), (pyatspi.STATE_FOCUSED, 'focused'),
                        (pyatspi.STATE_SELECTABLE, 'selectable'), (pyatspi.STATE_FOCUSABLE, 'focusable')):
        if s.contains(state):
            names.append(word)
    return names


def find(acc, match, depth=0):
    if acc is None or depth > 12:
        return None
    try:
        if match(acc):
            return acc
        for i in range(acc.childCount):
            hit = find(acc.getChildAtIndex(i), match, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == 'Zintara':
            return app
    return None


def grid_of(app):
    return find(app, lambda a: a.getRole() == pyatspi.ROLE_LIST and a.name == 'Icons')


def fresh(acc):
    # The client library keeps what it read; a screen reader reads anew after an event.
    acc.clearCache()
    return acc


def selected_cell(grid):
    fresh(grid)
    for i in range(grid.childCount):
        cell = grid.getChildAtIndex(i)
        if cell is not None and fresh(cell).getState().contains(pyatspi.STATE_SELECTED):
            return cell
    return None


class Reader:
    def __init__(self, window, first, steps):
        self.window = window
        self.steps = [('(start, Alt+I)', 'alt+i', first)] + steps
        self.events = []
        self.failed = False
        self.grid = None

    def on_event(self, event):
        try:
            name = event.source.name
        except Exception:
            name = '?'
        if DEBUG:
            log(f'  (debug) {event.type} {event.detail1} {name}')
        if event.type.startswith('focus') or event.detail1 == 1:
            self.events.append(f'{event.type} -> {name}')

    def run(self):
        for kind in ('focus:', 'object:state-changed:focused', 'object:state-changed:selected'):
            pyatspi.Registry.registerEventListener(self.on_event, kind)
        # The program learns of the listeners through the registry; give it a moment.
        GLib.timeout_add(1000, self.next_step)
        pyatspi.Registry.start()
        return 0 if not self.failed else 1

    def finish(self, failed):
        self.failed = failed
        pyatspi.Registry.stop()
        return False

    def next_step(self):
        if not self.steps:
            return self.finish(False)
        label, key, expected = self.steps.pop(0)
        if self.grid is None:
            deadline = time.monotonic() + TIMEOUT
            while self.grid is None and time.monotonic() < deadline:
                app = application()
                self.grid = grid_of(app) if app is not None else None
                if self.grid is None:
                    time.sleep(0.2)
            if self.grid is None:
                log('no grid named "Icons" with the role list on the bus')
                return self.finish(True)
            log(f'grid: role={self.grid.getRoleName()} name={self.grid.name!r} '
                f'description={self.grid.description!r} cells={self.grid.childCount}')
        self.events = []
        subprocess.run(['xdotool', 'windowactivate', '--sync', self.window], capture_output=True)
        subprocess.run(['xdotool', 'key', '--clearmodifiers', key], capture_output=True)
        self.wait(label, expected, time.monotonic() + TIMEOUT)
        return False

    def announced(self, expected):
        return any(e.startswith('focus') and e.endswith(' ' + expected) for e in self.events)

    def wait(self, label, expected, deadline):
        cell = selected_cell(self.grid)
        name = cell.name if cell is not None else None
        focused = cell is not None and cell.getState().contains(pyatspi.STATE_FOCUSED)
        done = name == expected and focused and self.announced(expected)
        if not done and time.monotonic() < deadline:
            # Back to the event loop, which delivers the events while the program works.
            GLib.timeout_add(100, lambda: self.wait(label, expected, deadline))
            return False
        if cell is None:
            log(f'{label}: no selected cell (expected {expected})')
            return self.finish(True)
        log(f'{label}: selected {cell.name!r} [{cell.getRoleName()}; {", ".join(states(cell))}] '
            f'description={cell.description!r}')
        log(f'    grid description={self.grid.description!r}')
        for e in self.events:
            log(f'    event {e}')
        if name != expected or not focused:
            log(f'    expected {expected!r}, selected and focused')
            return self.finish(True)
        if not self.announced(expected):
            log(f'    no focus event for {expected!r}')
            return self.finish(True)
        GLib.timeout_add(100, self.next_step)
        return False


def main():
    if len(sys.argv) < 3 or len(sys.argv) % 2 != 1:
        print(__doc__)
        return 2
    window, first = sys.argv[1], sys.argv[2]
    rest = sys.argv[3:]
    steps = [(rest[i], rest[i], rest[i + 1]) for i in range(0, len(rest), 2)]
    return Reader(window, first, steps).run()


if __name__ == '__main__':
    sys.exit(main())
