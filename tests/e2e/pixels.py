"""The end-to-end runs' pixels: screenshots read back, and icons of one colour written.

Reading a binary PPM screenshot (coordinates are screen pixels):
  pixels.py SHOT x,y ...                 -> "r,g,b r,g,b ..."
  pixels.py SHOT count r,g,b [x y w h]   -> how many pixels are exactly that colour
  pixels.py SHOT levels x y w h          -> "darkest lightest" grey level in the rectangle
  pixels.py SHOT load-error x,y          -> "yes" when the cell centred there shows the
                                            load-error icon (red words on white), else
                                            "no:" and the colours seen
  pixels.py SHOT highlight x y0 h        -> the middle y of the last highlighted run
  pixels.py SHOT row x y0 h              -> the index of the highlighted row of an open list
  pixels.py SHOT highlighted-text x0 y0 x1 y1
                                         -> "yes" when a highlighted row of the list in the
                                            rectangle is in view and has text on it
Writing (imported by the scripts' own Python): solid_png, solid_ico.
"""
import struct
import sys
import zlib


class Shot:
    def __init__(self, path):
        data = open(path, 'rb').read()
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b'#':
                while data[pos:pos + 1] != b'\n':
                    pos += 1
                continue
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        self.data, self.pos = data, pos + 1
        self.w, self.h = int(fields[1]), int(fields[2])

    def px(self, x, y):
        o = self.pos + (y * self.w + x) * 3
        return tuple(self.data[o:o + 3])

    def rect(self, x0, y0, w, h, clip=False):
        """The pixels of a rectangle; clipped to the screen if asked."""
        if clip:
            x1, y1 = min(x0 + w, self.w), min(y0 + h, self.h)
            x0, y0 = max(x0, 0), max(y0, 0)
            w, h = x1 - x0, y1 - y0
        return [self.px(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]


def text(rgb):
    return '%d,%d,%d' % rgb


def point(arg):
    return tuple(map(int, arg.split(',')))


def blue(p):
    return p[2] > 150 and p[0] < 100 and p[2] - p[0] > 80


def count(shot, colour, *rect):
    want = point(colour)
    area = shot.rect(*map(int, rect), clip=True) if rect else shot.rect(0, 0, shot.w, shot.h)
    return str(sum(1 for p in area if p == want))


def levels(shot, x0, y0, w, h):
    grey = [(r * 299 + g * 587 + b * 114) // 1000 for r, g, b in shot.rect(x0, y0, w, h)]
    return '%d %d' % (min(grey), max(grey))


def load_error(shot, centre):
    x, y = point(centre)
    px = [shot.px(x + dx, y + dy) for dy in range(-12, 13, 4) for dx in range(-12, 13, 4)]
    red = any(r > 100 and g < 70 and b < 70 for r, g, b in px)
    white = any(c == (255, 255, 255) for c in px)
    return 'yes' if red and white else 'no: ' + ' '.join(sorted({text(c) for c in px}))


def highlight(shot, x, y0, h):
    ys = [y for y in range(y0, y0 + h) if blue(shot.px(x, y))]
    if not ys:
        return None
    run = [ys[-1]]
    while run[-1] - 1 in ys:
        run.append(run[-1] - 1)
    return str(sum(run) // len(run))


def row(shot, x, y0, h):
    ys = [y for y in range(y0, y0 + h) if blue(shot.px(x, y))]
    if not ys:
        return None
    top = bottom = ys[0]
    while bottom + 1 in ys:
        bottom += 1
    edge = top - 1
    while edge > 0 and min(shot.px(x, edge)) >= 215:
        edge -= 1
    return str(round((top - edge - 1) / (bottom - top + 1)))


def highlighted_text(shot, x0, y0, x1, y1):
    # Rows holding a saturated colour (the selection's highlight).
    rows = [y for y in range(y0, y1) if sum(1 for x in range(x0, x1)
            if max(shot.px(x, y)) - min(shot.px(x, y)) > 60) > 40]
    if not rows:
        return 'no highlighted entry in view'
    y = rows[len(rows) // 2]
    colours = {shot.px(x, y) for x in range(x0, x1)}
    return 'yes' if len(colours) > 3 else 'the highlighted entry shows no text'


def solid_png(path, rgb, size=32):
    """A PNG of one colour, as icotool takes it."""
    raw = b''.join(b'\0' + bytes(rgb) * size for _ in range(size))

    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def solid_ico(path, rgb):
    """A 32 x 32 icon of one colour: one 32-bit bitmap frame, opaque."""
    r, g, b = rgb
    pixels = bytes([b, g, r, 255]) * (32 * 32)
    mask = bytes(4 * 32)
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, 1))
        f.write(struct.pack('<BBBBHHII', 32, 32, 0, 0, 1, 32, len(image), 22))
        f.write(image)


COMMANDS = {
    'count': (count, None),
    'levels': (levels, int),
    'load-error': (load_error, None),
    'highlight': (highlight, int),
    'row': (row, int),
    'highlighted-text': (highlighted_text, int),
}


def main(argv):
    shot = Shot(argv[1])
    if len(argv) > 2 and argv[2] in COMMANDS:
        fn, conv = COMMANDS[argv[2]]
        args = [conv(a) for a in argv[3:]] if conv else argv[3:]
        out = fn(shot, *args)
        if out is not None:
            print(out)
    else:
        print(' '.join(text(shot.px(*point(a))) for a in argv[2:]))


if __name__ == '__main__':
    main(sys.argv)
