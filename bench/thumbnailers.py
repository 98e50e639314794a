#!/usr/bin/python3
"""gdk-pixbuf's thumbnailer against ours, side by side, on a set of icons: how many of them
each shows right, and the median time per thumbnail.

  bench/thumbnailers.py BUILD/bin [--runs N] [--sizes 128,256] [--no-machine] [--keep DIR]

The set: icons made here from pictures drawn with ImageMagick, whose every frame carries its
own size as a label (as real icon sets differ in detail from size to size), written by
icoutils' icotool (1, 4, 8 and 32-bit bitmaps, PNG frames before and after them, cursors)
or by hand (16-bit and BITFIELDS frames, whole PNG and BMP images under an icon's name);
and the .ico and .cur files found on this machine outside /proc, /tmp and the checkouts,
whose frames icotool extracts. A thumbnail is right when, flattened on grey and compared with
each frame scaled to the thumbnail's size, the frame it matches best is the one with the most detail for the
size (the exact size, else the nearest larger, else the largest smaller) and it matches that
frame closely (RMSE below 6 %). Each thumbnailer is run --runs times per icon and size;
the time is the wall time of the whole process, as a file manager waits for it.
Needs icoutils, ImageMagick and gdk-pixbuf-thumbnailer (libgdk-pixbuf2.0-bin).
"""
import argparse
import hashlib
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

DESIGN_COLOURS = ["crimson", "royalblue", "seagreen", "darkorange", "purple", "teal"]


def run(*cmd, check=True):
    return subprocess.run(cmd, check=check, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def draw(path, side, colour, palette=False, mono=False):
    """A disc on a clear square, a bar, and the side as a label: every size its own detail."""
    fill, text = ("black", "white") if mono else (colour, "white")
    args = ["convert", "-size", f"{side}x{side}", "xc:none"]
    if palette or mono:
        args.append("+antialias")
    args += ["-fill", fill, "-draw", f"circle {side / 2},{side / 2} {side / 2},{max(1, side // 16)}",
             "-fill", "gold" if not mono else "white", "-draw",
             f"rectangle {side // 5},{side * 3 // 4} {side * 4 // 5},{side * 3 // 4 + max(1, side // 10)}"]
    if side >= 16:
        args += ["-fill", text, "-font", "DejaVu-Sans-Bold", "-pointsize", str(max(6, side // 3)),
                 "-gravity", "center", "-annotate", "0", str(side)]
    if mono:
        args += ["-alpha", "off", "-threshold", "50%", "-monochrome"]
    args.append(path)
    run(*args)


def le_dib(w, h, bpp, pixels, compression=0, masks=()):
    head = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bpp, compression, 0, 0, 0, 0, 0)
    head += b"".join(struct.pack("<I", m) for m in masks)
    stride = (w * bpp + 31) // 32 * 4
    rows = b""
    for y in reversed(range(h)):
        row = b"".join(pixels(x, y) for x in range(w))
        rows += row + b"\0" * (stride - len(row))
    return head + rows + b"\0" * ((w + 31) // 32 * 4 * h)


def ico_of(frames, kind=1):
    out = struct.pack("<HHH", 0, kind, len(frames))
    offset = 6 + 16 * len(frames)
    for w, h, bits, data in frames:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b"".join(f[3] for f in frames)


def read_rgba(path):
    """The pixels of a PNG as (w, h, rows of RGBA bytes), through ImageMagick."""
    out = run("convert", path, "-depth", "8", "rgba:-").stdout
    w, h = map(int, run("identify", "-format", "%w %h", path + "[0]").stdout.split())
    return w, h, [out[y * w * 4:(y + 1) * w * 4] for y in range(h)]


def write_png(path, w, h, pixel):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


# ---- the icon set ----------------------------------------------------------------------------

# name, [(side, bits or "png")], cursor
RECIPES = [
    ("classic-4bit", [(16, 4), (32, 4)], False),
    ("classic-8bit", [(16, 8), (32, 8), (48, 8)], False),
    ("xp-32bit", [(16, 32), (24, 32), (32, 32), (48, 32)], False),
    ("png-after-bitmaps", [(16, 32), (32, 32), (48, 32), (256, "png")], False),
    ("png-after-bitmaps-8bit", [(16, 8), (32, 8), (48, 8), (256, "png")], False),
    ("png-first", [(256, "png"), (48, 32), (32, 32), (16, 32)], False),
    ("png-only-256", [(256, "png")], False),
    ("png-only-128", [(128, "png")], False),
    ("png-frames-only", [(32, "png"), (64, "png"), (256, "png")], False),
    ("large-bitmap-256", [(16, 32), (32, 32), (256, 32)], False),
    ("one-bit-32", [(32, 1)], False),
    ("one-bit-16-32", [(16, 1), (32, 1)], False),
    ("sizes-20-40-80", [(20, 32), (40, 32), (80, 32)], False),
    ("cursor-32", [(32, 32)], True),
    ("cursor-32-48", [(32, 32), (48, 32)], True),
]


def make_set(work):
    """Writes the icons; returns [(path, [(w, h, depth, picture.png)])]: each frame's source."""
    icons = []
    pics = os.path.join(work, "pictures")
    os.makedirs(pics, exist_ok=True)
    for n, (name, frames, cursor) in enumerate(RECIPES):
        colour = DESIGN_COLOURS[n % len(DESIGN_COLOURS)]
        args = ["icotool", "-c", "-o", os.path.join(work, name + (".cur" if cursor else ".ico"))]
        if cursor:
            args.append("--cursor")
        truth = []
        for i, (side, bits) in enumerate(frames):
            pic = os.path.join(pics, f"{name}-{i}-{side}.png")
            draw(pic, side, colour, palette=bits in (4, 8), mono=bits == 1)
            if bits == "png":
                args.append("--raw=" + pic)
            else:
                args += ["-b", str(bits)] + (["-X", "1", "-Y", "1"] if cursor else []) + [pic]
            truth.append((side, side, 32 if bits == "png" else bits, pic))
        run(*args)
        icons.append((args[3], truth))

    # Frames icotool does not write: 16-bit and BITFIELDS bitmaps, and whole images.
    def gradient(side):
        return lambda x, y: ((x * 255) // (side - 1), (y * 255) // (side - 1), 200 - (x * 150) // side, 255)

    for name, side, bpp, masks, store in [
        ("sixteen-bit-555", 48, 16, (), lambda r, g, b: struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)),
        ("bitfields-565", 48, 16, (0xF800, 0x07E0, 0x001F),
         lambda r, g, b: struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)),
        ("bitfields-rgba", 48, 32, (0xFF, 0xFF00, 0xFF0000), lambda r, g, b: bytes((r, g, b, 255))),
    ]:
        pix = gradient(side)
        pic = os.path.join(pics, name + ".png")

        def seen(x, y, bpp=bpp, masks=masks):  # the colour after the format's rounding
            r, g, b, a = pix(x, y)
            if bpp == 32:
                return r, g, b, a
            five = lambda c: (c >> 3 << 3) | (c >> 5)
            six = lambda c: (c >> 2 << 2) | (c >> 6)
            return five(r), (six(g) if masks else five(g)), five(b), 255

        write_png(pic, side, side, seen)
        data = le_dib(side, side, bpp, lambda x, y: store(*pix(x, y)[:3]), 3 if masks else 0, masks)
        path = os.path.join(work, name + ".ico")
        with open(path, "wb") as f:
            f.write(ico_of([(side, side, bpp, data)]))
        icons.append((path, [(side, side, bpp, pic)]))
    for fmt in ("png", "bmp"):
        pic = os.path.join(pics, f"whole-{fmt}.png")
        draw(pic, 64, "teal")
        path = os.path.join(work, f"{fmt}-under-ico-name.ico")
        run("convert", pic, ("BMP3:" if fmt == "bmp" else "PNG32:") + path)
        if fmt == "bmp":  # what BMP keeps of the picture: no alpha
            run("convert", path, "PNG32:" + pic)
        icons.append((path, [(64, 64, 32, pic)]))
    return icons


def machine_icons(work):
    """The .ico and .cur files of this machine, once each, with their frames from icotool."""
    found = {}
    for root in ("/usr", "/opt", "/root", "/home", "/srv", "/var"):
        for base, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not base.startswith(("/proc", "/tmp")) and d not in ("work", "build")]
            for f in files:
                if f.lower().endswith((".ico", ".cur")):
                    p = os.path.join(base, f)
                    try:
                        digest = hashlib.sha1(open(p, "rb").read()).hexdigest()
                    except OSError:
                        continue
                    found.setdefault(digest, p)
    icons = []
    for digest, path in sorted(found.items(), key=lambda kv: kv[1]):
        out = os.path.join(work, "machine", digest[:10])
        os.makedirs(out, exist_ok=True)
        listing = run("icotool", "-l", path, check=False)
        if listing.returncode != 0 or run("icotool", "-x", "-o", out, path, check=False).returncode != 0:
            continue
        frames = []
        for i, line in enumerate(listing.stdout.decode().splitlines()):
            fields = dict(f.lstrip("-").split("=", 1) for f in line.split() if "=" in f)
            w, h, bits = int(fields["width"]), int(fields["height"]), int(fields.get("bit-depth", 0))
            pic = [p for p in os.listdir(out) if p.split("_")[-2:-1] == [str(i + 1)]]
            if not pic:
                frames = []
                break
            frames.append((w, h, bits, os.path.join(out, pic[0])))
        if frames:
            icons.append((path, frames))
    return icons


def best_frame(frames, size):
    """The frame with the most detail for `size`, as the reader ranks them."""
    def rank(i):
        w, h, bits, _ = frames[i]
        x = max(w, h)
        group = 0 if x == size else 1 if x > size else 2
        return (group, x if x > size else -x, -bits, 0 if w == h else 1, i)
    return min(range(len(frames)), key=rank)


# ---- judging a thumbnail ---------------------------------------------------------------------

def rmse(thumbnail, picture, work):
    """How far the thumbnail is from the picture, both flattened on grey at the thumbnail's
    size (a picture enlarged bilinearly, as gdk-pixbuf enlarges, else reduced smoothly)."""
    tw, th = map(int, run("identify", "-format", "%w %h", thumbnail).stdout.split())
    pw, ph = map(int, run("identify", "-format", "%w %h", picture).stdout.split())
    a, b = os.path.join(work, "a.png"), os.path.join(work, "b.png")
    run("convert", thumbnail, "-background", "#808080", "-alpha", "remove", a)
    scale = ["-filter", "Triangle"] if tw * th > pw * ph else []
    run("convert", picture, *scale, "-resize", f"{tw}x{th}!", "-background", "#808080", "-alpha", "remove", b)
    r = run("compare", "-metric", "RMSE", a, b, "null:", check=False)
    text = r.stderr.decode()
    try:
        return float(text.split("(")[1].split(")")[0])
    except (IndexError, ValueError):
        return 1.0


def judge(thumbnail, frames, size, work):
    if not os.path.exists(thumbnail) or run("identify", thumbnail, check=False).returncode != 0:
        return False, "no thumbnail"
    want = best_frame(frames, size)
    errors = [rmse(thumbnail, f[3], work) for f in frames]
    got = min(range(len(frames)), key=lambda i: (errors[i], i != want))
    if errors[got] > 0.06:
        return False, f"like none of its frames (RMSE {errors[got]:.2f} at best)"
    if got != want and errors[got] < errors[want]:
        return False, f"frame {got + 1} ({frames[got][0]}x{frames[got][1]}), not {want + 1}"
    if errors[want] > 0.06:
        return False, f"unlike its frame (RMSE {errors[want]:.2f})"
    return True, ""


# ---- the run ---------------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("bin", help="the build's bin directory, with zintara-thumbnailer")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--sizes", default="128,256")
    ap.add_argument("--no-machine", action="store_true")
    ap.add_argument("--keep", help="keep the icons and thumbnails in this directory")
    a = ap.parse_args()
    ours = os.path.join(os.path.abspath(a.bin), "zintara-thumbnailer")
    pixbuf = shutil.which("gdk-pixbuf-thumbnailer")
    for tool in ("icotool", "convert", "compare", "identify"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing")
    if not pixbuf or not os.access(ours, os.X_OK):
        sys.exit("needs gdk-pixbuf-thumbnailer and the build's zintara-thumbnailer")
    work = a.keep or tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    icons = make_set(work)
    made = len(icons)
    if not a.no_machine:
        icons += machine_icons(work)
    env = {"PATH": "/usr/bin:/bin"}  # as a sandbox gives it: no display, no home
    thumbnailers = {
        "gdk-pixbuf-thumbnailer": lambda s, i, o: [pixbuf, "-s", str(s), "file://" + i, o],
        "zintara-thumbnailer": lambda s, i, o: [ours, "-s", str(s), i, o],
    }
    print(f"{made} icons made here, {len(icons) - made} found on this machine; {a.runs} runs each\n")
    rows = []
    for size in map(int, a.sizes.split(",")):
        for name, cmd in thumbnailers.items():
            times, right, wrong = [], 0, []
            for path, frames in icons:
                out = os.path.join(work, "thumbs", name, str(size), os.path.basename(path) + ".png")
                os.makedirs(os.path.dirname(out), exist_ok=True)
                for _ in range(a.runs):
                    if os.path.exists(out):
                        os.remove(out)
                    t = time.perf_counter()
                    subprocess.run(cmd(size, os.path.abspath(path), out), env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
                    times.append((time.perf_counter() - t) * 1000)
                ok, why = judge(out, frames, size, work)
                right += ok
                if not ok:
                    wrong.append(f"{os.path.basename(path)}: {why}")
            rows.append((size, name, right, len(icons), statistics.median(times)))
            print(f"size {size}, {name}: {right} of {len(icons)} right, median {statistics.median(times):.1f} ms")
            for w in wrong:
                print("   wrong:", w)
    print("\n| size | thumbnailer | icons shown right | median time per thumbnail |")
    print("| ---: | --- | ---: | ---: |")
    for size, name, right, total, median in rows:
        print(f"| {size} | {name} | {right} of {total} | {median:.1f} ms |")
    if not a.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
