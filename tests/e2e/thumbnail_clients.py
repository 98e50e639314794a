#!/usr/bin/python3
"""The thumbnail clients of the desktops, each asked for the thumbnail of icons.

  thumbnail_clients.py make DIR            writes the icons into DIR and prints their names
  thumbnail_clients.py gnome SIZE OUT ICON...
      GNOME's thumbnail factory (the library Files, Nemo and Caja use), which runs the
      thumbnailer its key files name inside bubblewrap; each thumbnail is saved as OUT/<icon>.png
  thumbnail_clients.py tumbler OUT ICON...
      tumbler (what Thunar uses) over D-Bus on the session bus: Queue, then the cached
      "large" thumbnail copied to OUT/<icon>.png
  thumbnail_clients.py same A B            exit 0 when the two pictures have the same size and pixels

Prints one line per icon, "name ok WxH" or "name failed: why".
"""
import hashlib
import os
import shutil
import struct
import sys
import zlib


# ---- icons that gdk-pixbuf's thumbnailer draws wrong --------------------------------------

def png(w, h, pixel):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def dib(w, h, bpp, pixel, compression=0, masks=()):
    """A bitmap frame: header, BITFIELDS masks, rows bottom-up, an AND mask that is all clear."""
    head = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bpp, compression, 0, 0, 0, 0, 0)
    head += b"".join(struct.pack("<I", m) for m in masks)
    stride = (w * bpp + 31) // 32 * 4
    rows = b""
    for y in reversed(range(h)):
        row = b"".join(pixel(x, y) for x in range(w))
        rows += row + b"\0" * (stride - len(row))
    return head + rows + b"\0" * ((w + 31) // 32 * 4 * h)


def icon(frames, kind=1):
    """frames: (width, height, bits, data); 256 and more is written as 0."""
    out = struct.pack("<HHH", 0, kind, len(frames))
    offset = 6 + 16 * len(frames)
    for w, h, bits, data in frames:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1 if kind == 1 else 4,
                           bits if kind == 1 else 4, len(data), offset)
        offset += len(data)
    return out + b"".join(f[3] for f in frames)


def bgra(r, g, b, a=255):
    return bytes((b, g, r, a))


def solid32(side, rgb):
    return dib(side, side, 32, lambda x, y: bgra(*rgb))


def pattern(x, y, side):
    """A picture with detail: a diagonal of colours and a ring."""
    d = (x - side // 2) ** 2 + (y - side // 2) ** 2
    ring = (side * 0.3) ** 2 < d < (side * 0.4) ** 2
    return (255, 255, 255, 255) if ring else ((x * 255) // side, (y * 255) // side, 128, 255)


def make(directory):
    os.makedirs(directory, exist_ok=True)
    icons = {
        # A 256 PNG after the 16, 32 and 48 bitmaps, as every modern Windows icon has it.
        "png-after-bitmaps.ico": icon([(16, 16, 32, solid32(16, (200, 30, 10))),
                                       (32, 32, 32, solid32(32, (10, 40, 220))),
                                       (48, 48, 32, solid32(48, (30, 210, 90))),
                                       (256, 256, 32, png(256, 256, lambda x, y: pattern(x, y, 256)))]),
        # Only a PNG frame.
        "png-only.ico": icon([(256, 256, 32, png(256, 256, lambda x, y: pattern(x, y, 256)))]),
        # A 48 bitmap of 16 bits and one of BITFIELDS with red in the low byte.
        "sixteen-bit.ico": icon([(48, 48, 16, dib(48, 48, 16, lambda x, y: struct.pack(
            "<H", ((x * 31 // 47) << 11) | ((y * 63 // 47) << 5) | 16), 3, (0xF800, 0x07E0, 0x001F)))]),
        "bitfields.ico": icon([(48, 48, 32, dib(48, 48, 32, lambda x, y: bytes(
            (x * 5, y * 5, 90, 255)), 3, (0xFF, 0xFF00, 0xFF0000)))]),
        # A cursor of 32 px.
        "arrow.cur": icon([(32, 32, 32, dib(32, 32, 32, lambda x, y: bgra(
            *((0, 0, 0) if x <= y else (250, 250, 250)), 255 if x < 24 else 0)))], kind=2),
    }
    for name, data in icons.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)
        print(name)


MIME = {".ico": "image/vnd.microsoft.icon", ".cur": "image/x-win-bitmap"}


def mime_of(path):
    return MIME[os.path.splitext(path)[1]]


# ---- the clients -----------------------------------------------------------------------------

def gnome(size, out, icons):
    import gi
    gi.require_version("GnomeDesktop", "3.0")
    from gi.repository import GnomeDesktop, Gio
    sizes = {128: GnomeDesktop.DesktopThumbnailSize.NORMAL, 256: GnomeDesktop.DesktopThumbnailSize.LARGE}
    factory = GnomeDesktop.DesktopThumbnailFactory.new(sizes[size])
    failed = 0
    for path in icons:
        name = os.path.basename(path)
        uri = Gio.File.new_for_path(path).get_uri()
        try:
            pixbuf = factory.generate_thumbnail(uri, mime_of(path), None)
            pixbuf.savev(os.path.join(out, name + ".png"), "png", [], [])
            print(f"{name} ok {pixbuf.get_width()}x{pixbuf.get_height()}")
        except Exception as e:  # the factory reports a thumbnailer that failed as an error
            print(f"{name} failed: {e}")
            failed += 1
    return 1 if failed else 0


def tumbler(out, icons):
    import gi
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    proxy = Gio.DBusProxy.new_sync(bus, Gio.DBusProxyFlags.NONE, None, "org.freedesktop.thumbnails.Thumbnailer1",
                                   "/org/freedesktop/thumbnails/Thumbnailer1", "org.freedesktop.thumbnails.Thumbnailer1",
                                   None)
    loop = GLib.MainLoop()
    errors = {}
    state = {"handle": None, "finished": False}

    def on_signal(_proxy, _sender, signal, params):
        if signal == "Error":
            handle, uris, code, message = params.unpack()
            for uri in uris:
                errors[uri] = f"{code}: {message}"
        elif signal == "Finished" and params.unpack()[0] == state["handle"]:
            state["finished"] = True
            loop.quit()

    proxy.connect("g-signal", on_signal)
    uris = [Gio.File.new_for_path(p).get_uri() for p in icons]
    state["handle"] = proxy.call_sync("Queue", GLib.Variant("(asasssu)", (uris, [mime_of(p) for p in icons], "large",
                                                                            "default", 0)),
                                      Gio.DBusCallFlags.NONE, 30000, None).unpack()[0]
    GLib.timeout_add_seconds(60, loop.quit)
    loop.run()
    if not state["finished"]:
        print("tumbler did not finish in 60 s")
        return 1
    cache = os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")), "thumbnails", "large")
    failed = 0
    for path, uri in zip(icons, uris):
        name = os.path.basename(path)
        thumb = os.path.join(cache, hashlib.md5(uri.encode()).hexdigest() + ".png")
        if uri in errors or not os.path.exists(thumb):
            print(f"{name} failed: {errors.get(uri, 'no thumbnail in the cache')}")
            failed += 1
            continue
        shutil.copy(thumb, os.path.join(out, name + ".png"))
        gi.require_version("GdkPixbuf", "2.0")
        from gi.repository import GdkPixbuf
        p = GdkPixbuf.Pixbuf.new_from_file(thumb)
        print(f"{name} ok {p.get_width()}x{p.get_height()}")
    return 1 if failed else 0


def same(a, b):
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf

    def rgba(path):
        p = GdkPixbuf.Pixbuf.new_from_file(path)
        if not p.get_has_alpha():
            p = p.add_alpha(False, 0, 0, 0)
        data, stride = p.get_pixels(), p.get_rowstride()
        rows = [data[y * stride:y * stride + 4 * p.get_width()] for y in range(p.get_height())]
        return p.get_width(), p.get_height(), rows

    wa, ha, ra = rgba(a)
    wb, hb, rb = rgba(b)
    if (wa, ha) != (wb, hb):
        print(f"{a} is {wa}x{ha}, {b} is {wb}x{hb}")
        return 1
    # Colours under full transparency carry no picture.
    diff = sum(1 for y in range(ha) for x in range(wa)
               if ra[y][4 * x:4 * x + 4] != rb[y][4 * x:4 * x + 4] and (ra[y][4 * x + 3] or rb[y][4 * x + 3]))
    if diff:
        print(f"{diff} of {wa * ha} pixels differ between {a} and {b}")
        return 1
    return 0


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "make":
        make(sys.argv[2])
    elif what == "gnome":
        sys.exit(gnome(int(sys.argv[2]), sys.argv[3], sys.argv[4:]))
    elif what == "tumbler":
        sys.exit(tumbler(sys.argv[2], sys.argv[3:]))
    elif what == "same":
        sys.exit(same(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(f"unknown command {what}")
