#!/usr/bin/python3
"""A clipboard manager for the end-to-end runs. It keeps the clipboard only when the
clipboard's owner hands it over (CLIPBOARD_MANAGER converted to SAVE_TARGETS), as a program
does when it ends; it never watches or polls the clipboard. After saving it owns CLIPBOARD
and serves what it saved.

Usage: clipboard_manager.py [--multiple | --mute] READY_FILE
  --multiple  fetch the saved targets with one MULTIPLE request, as some desktops' managers do
  --mute      hold CLIPBOARD_MANAGER but never answer, like a manager that hangs
READY_FILE is written once CLIPBOARD_MANAGER is held. Each saved target is logged on stdout.
"""
import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

NOT_SAVED = ("TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INSERT_PROPERTY",
             "INSERT_SELECTION")


class Manager:
    def __init__(self, mode):
        self.mode = mode
        self.d = display.Display()
        self.atom = self.d.intern_atom
        self.win = self.d.screen().root.create_window(
            0, 0, 1, 1, 0, 0, window_class=X.InputOnly, visual=X.CopyFromParent,
            event_mask=X.PropertyChangeMask)
        self.clipboard = self.atom("CLIPBOARD")
        self.manager = self.atom("CLIPBOARD_MANAGER")
        self.targets = self.atom("TARGETS")
        self.multiple = self.atom("MULTIPLE")
        self.save_targets = self.atom("SAVE_TARGETS")
        self.prop = self.atom("_TEST_MANAGER_DATA")
        self.saving = None  # the SAVE_TARGETS request being served, with what it fetched
        self.saved = {}     # target -> (type, format, value)

    def hold_manager_selection(self):
        self.win.set_selection_owner(self.manager, X.CurrentTime)
        self.d.flush()
        return self.d.get_selection_owner(self.manager) == self.win

    def window(self, win):
        # Events carry windows as objects of this library, requests take plain ids too.
        return self.d.create_resource_object("window", getattr(win, "id", win))

    def reply(self, request, prop):
        requestor = self.window(request.requestor)
        requestor.send_event(event.SelectionNotify(
            time=request.time, requestor=requestor, selection=request.selection,
            target=request.target, property=prop))
        self.d.flush()

    def on_request(self, ev):
        if ev.selection == self.manager:
            self.on_manager_request(ev)
        elif ev.selection == self.clipboard:
            self.serve(ev)
        else:
            self.reply(ev, X.NONE)

    def on_manager_request(self, ev):
        if self.mode == "--mute":
            return
        if ev.target == self.save_targets and self.saving is None:
            self.saving = {"request": ev, "pending": [], "fetched": {}}
            self.win.convert_selection(self.clipboard, self.targets, self.prop, ev.time)
            self.d.flush()
        elif ev.target == self.targets:
            self.window(ev.requestor).change_property(
                ev.property, Xatom.ATOM, 32, [self.targets, self.save_targets])
            self.reply(ev, ev.property)
        else:
            self.reply(ev, X.NONE)

    def read(self, prop):
        got = self.win.get_full_property(prop, X.AnyPropertyType)
        self.win.delete_property(prop)
        return got

    def on_notify(self, ev):
        if self.saving is None or ev.selection != self.clipboard:
            return
        if ev.property == X.NONE:
            if ev.target in (self.targets, self.multiple):
                return self.finish(False)
        elif ev.target == self.targets:
            names = [a for a in self.read(self.prop).value
                     if self.d.get_atom_name(a) not in NOT_SAVED]
            if not names:
                return self.finish(False)
            if self.mode == "--multiple":
                return self.fetch_multiple(names, ev.time)
            self.saving["pending"] = names
        elif ev.target == self.multiple:
            pairs = self.read(self.prop).value
            for target, prop in zip(pairs[0::2], pairs[1::2]):
                if target != X.NONE:
                    self.keep(target, self.read(prop))
            return self.finish(True)
        else:
            self.keep(ev.target, self.read(self.prop))
        self.fetch_next(ev.time)

    def fetch_multiple(self, names, time):
        pairs = []
        for i, target in enumerate(names):
            pairs += [target, self.atom("_TEST_MANAGER_PART_%d" % i)]
        self.win.change_property(self.prop, self.atom("ATOM_PAIR"), 32, pairs)
        self.win.convert_selection(self.clipboard, self.multiple, self.prop, time)
        self.d.flush()

    def fetch_next(self, time):
        if not self.saving["pending"]:
            return self.finish(bool(self.saving["fetched"]))
        target = self.saving["pending"].pop(0)
        self.win.convert_selection(self.clipboard, target, self.prop, time)
        self.d.flush()

    def keep(self, target, got):
        if got is None:
            return
        value = got.value if got.format != 8 else bytes(got.value)
        self.saving["fetched"][target] = (got.property_type, got.format, value)
        print("saved %s: %r" % (self.d.get_atom_name(target), value), flush=True)

    def finish(self, ok):
        request = self.saving["request"]
        if ok:
            self.saved = self.saving["fetched"]
            self.win.set_selection_owner(self.clipboard, X.CurrentTime)
        self.saving = None
        self.reply(request, request.property if ok else X.NONE)

    def serve(self, ev):
        prop = ev.property if ev.property != X.NONE else ev.target
        target = self.window(ev.requestor)
        if ev.target == self.targets and self.saved:
            target.change_property(prop, Xatom.ATOM, 32, [self.targets] + list(self.saved))
        elif ev.target in self.saved:
            kind, fmt, value = self.saved[ev.target]
            target.change_property(prop, kind, fmt, value)
        else:
            prop = X.NONE
        self.reply(ev, prop)

    def run(self):
        while True:
            ev = self.d.next_event()
            if ev.type == X.SelectionRequest:
                self.on_request(ev)
            elif ev.type == X.SelectionNotify and ev.requestor == self.win:
                self.on_notify(ev)
            elif ev.type == X.SelectionClear and ev.atom == self.clipboard:
                self.saved = {}


def main():
    args = sys.argv[1:]
    mode = args.pop(0) if args and args[0].startswith("--") else ""
    if len(args) != 1 or mode not in ("", "--multiple", "--mute"):
        sys.exit(__doc__)
    manager = Manager(mode)
    if not manager.hold_manager_selection():
        sys.exit("another clipboard manager is running")
    with open(args[0], "w") as ready:
        ready.write("ready\n")
    manager.run()


if __name__ == "__main__":
    main()
