#!/usr/bin/python3
"""Writes the directories that bench/program_timing.sh times the real program on.

Usage: make_fixtures.py OUTDIR
  OUTDIR/one          one icon
  OUTDIR/page1000     1,000 multi-size icons with a 256 px PNG frame: half of them also have
                      16, 32 and 48 px bitmaps, the other half only a 16 px one, so that
                      their PNG frame is what the cell shows
  OUTDIR/ico100k      100,000 single-frame 32 x 32 icons
  OUTDIR/other100k    100,000 files that are not icons, and 10 icons
  OUTDIR/ico300k      300,000 .ico names: hard links to 40 single-frame 32 x 32 icons, so
                      that the directory costs names, not their bytes
Only the standard library is used; a directory already complete is left as it is.
"""
import math
import os
import struct
import sys
import zlib


def picture(side, seed):
    """BGRA rows, top row first: a shaded disc with a bar, so PNG frames compress like icons."""
    rows = []
    c = (side - 1) / 2.0
    r = side * 0.42
    hue = (seed * 47) % 360
    base = [int(127 + 127 * math.cos(math.radians(hue + k * 120))) for k in range(3)]
    for y in range(side):
        row = bytearray()
        for x in range(side):
            d = math.hypot(x - c, y - c)
            if d > r:
                row += b"\0\0\0\0"
                continue
            shade = 1.0 - 0.5 * (x + y) / (2.0 * side)
            bgr = [int(v * shade) for v in base]
            if side * 0.3 <= x < side * 0.7 and side * 0.3 <= y < side * 0.5:
                bgr = [255, 255, 255]
            row += bytes(bgr) + b"\xff"
        rows.append(bytes(row))
    return rows


def bitmap_frame(side, seed):
    rows = picture(side, seed)
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(reversed(rows))
    mask_row = ((side + 31) // 32) * 4
    mask = b"\0" * (mask_row * side)
    return header + pixels + mask


def png_frame(side, seed):
    rows = picture(side, seed)
    raw = b"".join(b"\0" + bytes(p for i in range(0, len(row), 4)
                                 for p in (row[i + 2], row[i + 1], row[i], row[i + 3]))
                   for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))

    ihdr = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 6))
            + chunk(b"IEND", b""))


def icon(frames):
    out = struct.pack("<HHH", 0, 1, len(frames))
    offset = 6 + 16 * len(frames)
    body = b""
    for side, data in frames:
        s = 0 if side >= 256 else side
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return out + body


def fill(directory, count, make, name="icon%06d.ico"):
    os.makedirs(directory, exist_ok=True)
    done = os.path.join(directory, ".complete")
    if os.path.exists(done):
        return
    for i in range(count):
        with open(os.path.join(directory, name % i), "wb") as f:
            f.write(make(i))
    open(done, "w").close()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    multi = []
    for s in range(40):
        if s % 2 == 0:
            multi.append(icon([(16, bitmap_frame(16, s)), (32, bitmap_frame(32, s)),
                               (48, bitmap_frame(48, s)), (256, png_frame(256, s))]))
        else:
            multi.append(icon([(16, bitmap_frame(16, s)), (256, png_frame(256, s))]))
    single = [icon([(32, bitmap_frame(32, s))]) for s in range(40)]
    fill(os.path.join(out, "one"), 1, lambda i: single[0])
    fill(os.path.join(out, "page1000"), 1000, lambda i: multi[i % len(multi)])
    fill(os.path.join(out, "ico100k"), 100000, lambda i: single[i % len(single)])
    other = os.path.join(out, "other100k")
    fill(other, 100000, lambda i: b"not an icon %d\n" % i, name="file%06d.txt")
    for i in range(10):
        with open(os.path.join(other, "icon%02d.ico" % i), "wb") as f:
            f.write(single[i])
    many = os.path.join(out, "ico300k")
    if not os.path.exists(os.path.join(many, ".complete")):
        os.makedirs(many, exist_ok=True)
        originals = os.path.join(out, "ico300k-originals")
        fill(originals, len(single), lambda i: single[i])
        for i in range(300000):
            target = os.path.join(many, "icon%06d.ico" % i)
            if not os.path.exists(target):
                os.link(os.path.join(originals, "icon%06d.ico" % (i % len(single))), target)
        open(os.path.join(many, ".complete"), "w").close()


if __name__ == "__main__":
    main()
