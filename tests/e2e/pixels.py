# Pixel colours of a binary PPM screenshot: pixels.py SHOT x,y ... -> "r,g,b r,g,b ...".
import sys
data = open(sys.argv[1], 'rb').read()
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
pos += 1
w = int(fields[1])
print(' '.join('%d,%d,%d' % tuple(data[pos + (y * w + x) * 3:pos + (y * w + x) * 3 + 3])
               for x, y in (map(int, a.split(',')) for a in sys.argv[2:])))
