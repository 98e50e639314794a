#!/usr/bin/python3
"""A read-only view of a directory whose every call answers slowly, and can stop answering.

Usage: slowfs.py SOURCE MOUNTPOINT CONTROL

CONTROL is a small text file read at every call, with lines such as
    delay=0.05      seconds each call takes (a slow network file system)
    stall=reads     "reads": opening and reading files waits until the line changes;
                    "all": every call waits; "none" (or no line): nothing waits
    spare=statfs    calls (comma-separated) that answer at once, delay or not: other
                    programs on the machine that ask every volume's size are left alone
    log=PATH        every file opened and every directory listed is written to PATH, a line
                    each ("open NAME", "list NAME")
The kernel caches nothing (attributes and names time out at once), so every look-up,
listing and read reaches this process, as it does on a slow server. Runs in the foreground;
stop it with `umount MOUNTPOINT` (after clearing a stall).
"""
import errno
import os
import sys
import threading
import time

try:
    from fusepy import FUSE, FuseOSError, Operations
except ImportError:
    from fuse import FUSE, FuseOSError, Operations  # the name on other systems

READ_CALLS = {"open", "read"}


class Control:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.stamp = None
        self.values = {}
        self.calls = 0

    def current(self):
        try:
            st = os.stat(self.path)
            stamp = (st.st_mtime_ns, st.st_size, st.st_ino)
        except OSError:
            return {}
        with self.lock:
            if stamp != self.stamp:
                values = {}
                try:
                    with open(self.path) as f:
                        for line in f:
                            if "=" in line:
                                k, v = line.strip().split("=", 1)
                                values[k.strip()] = v.strip()
                except OSError:
                    pass
                self.values, self.stamp = values, stamp
            return dict(self.values)

    def pace(self, call):
        values = self.current()
        with self.lock:
            self.calls += 1
        if call in values.get("spare", "").split(","):
            return
        while self._stalled(values, call):
            time.sleep(0.02)
            values = self.current()
        delay = float(values.get("delay", "0") or 0)
        if delay > 0:
            time.sleep(delay)

    @staticmethod
    def _stalled(values, call):
        stall = values.get("stall", "none")
        return stall == "all" or (stall == "reads" and call in READ_CALLS)


class SlowView(Operations):
    def __init__(self, source, control):
        self.source = os.path.realpath(source)
        self.control = control

    def _full(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def __call__(self, op, *args):
        self.control.pace(op)
        try:
            return super().__call__(op, *args)
        except OSError as e:
            raise FuseOSError(e.errno or errno.EIO)

    @staticmethod
    def _attrs(st):
        keys = ("st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime", "st_mtime",
                "st_ctime", "st_ino")
        return {k: getattr(st, k) for k in keys}

    def getattr(self, path, fh=None):
        return self._attrs(os.lstat(self._full(path)))

    def _log(self, line):
        log = self.control.current().get("log")
        if log:
            with open(log, "a") as f:
                f.write(line + "\n")

    def readdir(self, path, fh):
        full = self._full(path)
        self._log("list %s" % path)
        yield "."
        yield ".."
        with os.scandir(full) as entries:
            for e in entries:
                # The entry's type travels with its name, as a network file system's
                # listing-with-attributes gives it.
                yield e.name, self._attrs(e.stat(follow_symlinks=False)), 0

    def readlink(self, path):
        return os.readlink(self._full(path))

    def access(self, path, mode):
        if not os.access(self._full(path), mode):
            raise FuseOSError(errno.EACCES)

    def statfs(self, path):
        st = os.statvfs(self._full(path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
                "f_flag", "f_frsize", "f_namemax")
        return {k: getattr(st, k) for k in keys}

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        self._log("open %s" % path)
        return os.open(self._full(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)
        return 0


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, mountpoint, control = sys.argv[1:]
    FUSE(SlowView(source, Control(control)), mountpoint, foreground=True, nothreads=False,
         ro=True, attr_timeout=0, entry_timeout=0, negative_timeout=0, fsname="slowfs")


if __name__ == "__main__":
    main()
