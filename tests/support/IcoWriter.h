#pragma once
// Writes icon files in memory for the tests' and the benchmarks' inputs: bitmap frames of
// any depth and header size (BITFIELDS masks, colour tables, AND masks), PNG frames, the
// directory of an icon or a cursor in front of them, whole BMP and PNG files; and reads and
// patches their fields, so that a test can damage a good file where it means to.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace icowriter {

// ---- fields ---------------------------------------------------------------------------

inline void putLe16(QByteArray& b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}
inline void putLe32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}
inline void putBe32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * (3 - i))) & 0xff);
}
inline quint32 le32(const QByteArray& b, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uchar(b[at + i]);
    return v;
}
inline quint32 be32(const QByteArray& b, qsizetype at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | uchar(b[at + i]);
    return v;
}

// Directory entry i of an icon file: where its fields are, and where its frame lies.
inline qsizetype entryAt(int i) { return 6 + 16 * i; }
inline quint32 frameOffset(const QByteArray& b, int i) { return le32(b, entryAt(i) + 12); }
inline quint32 frameBytes(const QByteArray& b, int i) { return le32(b, entryAt(i) + 8); }

// ---- pictures -------------------------------------------------------------------------

inline QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// A picture of `side` pixels whose colours follow `seed`: a shaded disc with a bar, so that
// PNG frames compress like real icons, not like flat colour.
inline QImage drawn(int side, int seed)
{
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, side, side);
    g.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 200, 255));
    g.setColorAt(1, QColor::fromHsv((seed * 47 + 120) % 360, 255, 160));
    p.setBrush(g);
    p.setPen(QPen(Qt::black, std::max(1, side / 32)));
    p.drawEllipse(QRectF(side * 0.08, side * 0.08, side * 0.84, side * 0.84));
    p.setBrush(QColor(255, 255, 255, 180));
    p.drawRect(QRectF(side * 0.3, side * 0.3, side * 0.4, side * 0.2));
    return img;
}

// ---- frames ---------------------------------------------------------------------------

// A whole image file as Qt writes it in `format` ("PNG", "BMP", ...).
inline QByteArray imageFile(const QImage& img, const char* format)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out;
}
// A PNG frame: the PNG stream itself.
inline QByteArray pngFrame(const QImage& img) { return imageFile(img, "PNG"); }

// A bitmap (DIB) as icon frames and BMP files hold it: a header of `headerSize` bytes, the
// BITFIELDS masks after a 40-byte header or inside a larger one, the colour table, the
// colour rows as given (bottom-up unless the height is negative, each padded to 4 bytes),
// then the AND mask.
struct Dib {
    int w = 2;
    int h = 2;  // rows of colour; an icon frame's header counts its mask rows too
    int bpp = 16;
    quint32 compression = 0;
    std::vector<quint32> masks{};  // red, green, blue[, alpha]
    QByteArray rows{};
    QByteArray andMask{};
    int headerSize = 40;
    bool icon = true;
    QByteArray palette{};  // the colour table, 4 bytes a colour
    quint32 sizeImage = 0; // the header's image size field, which readers may ignore

    QByteArray bytes() const
    {
        QByteArray b(headerSize, 0);
        putLe32(b, 0, quint32(headerSize));
        putLe32(b, 4, quint32(w));
        putLe32(b, 8, quint32(icon ? 2 * h : h));
        putLe16(b, 12, 1);
        putLe16(b, 14, quint16(bpp));
        putLe32(b, 16, compression);
        if (headerSize >= 24)
            putLe32(b, 20, sizeImage);
        if (headerSize >= 52) {
            for (size_t i = 0; i < masks.size() && 40 + 4 * qsizetype(i) + 4 <= headerSize; ++i)
                putLe32(b, 40 + 4 * qsizetype(i), masks[i]);
        } else if (!masks.empty()) {
            QByteArray m(12, 0);
            for (int i = 0; i < 3; ++i)
                putLe32(m, 4 * i, masks[size_t(i)]);
            b += m;
        }
        return b + palette + rows + andMask;
    }
};

// Rows of 32-bit pixels, given top row first, stored bottom-up.
inline QByteArray rows32(const std::vector<std::vector<quint32>>& topFirst)
{
    QByteArray out;
    for (auto row = topFirst.rbegin(); row != topFirst.rend(); ++row) {
        QByteArray r(qsizetype(row->size() * 4), 0);
        for (size_t x = 0; x < row->size(); ++x)
            putLe32(r, qsizetype(4 * x), (*row)[x]);
        out += r;
    }
    return out;
}

// Rows of 16-bit pixels, given top row first, stored bottom-up and padded.
inline QByteArray rows16(const std::vector<std::vector<quint16>>& topFirst)
{
    QByteArray out;
    for (auto row = topFirst.rbegin(); row != topFirst.rend(); ++row) {
        QByteArray r(qsizetype((row->size() * 2 + 3) / 4 * 4), 0);
        for (size_t x = 0; x < row->size(); ++x)
            putLe16(r, qsizetype(2 * x), (*row)[x]);
        out += r;
    }
    return out;
}

// Rows of BGR(A) pixels, given top row first; stored bottom-up, or top-down when asked.
inline QByteArray rowsRgb(const std::vector<std::vector<QColor>>& topFirst, int bpp, bool topDown = false)
{
    QByteArray out;
    auto put = [&](const std::vector<QColor>& row) {
        QByteArray r;
        for (const QColor& c : row) {
            r.append(char(c.blue())).append(char(c.green())).append(char(c.red()));
            if (bpp == 32)
                r.append(char(c.alpha()));
        }
        while (r.size() % 4)
            r.append('\0');
        out += r;
    };
    if (topDown)
        for (const auto& row : topFirst)
            put(row);
    else
        for (auto row = topFirst.rbegin(); row != topFirst.rend(); ++row)
            put(*row);
    return out;
}

// The AND mask of a 32-bit frame: set where the picture is see-through (as icon writers
// store it), or clear everywhere (the alpha channel alone decides).
enum class Mask { FromAlpha, Clear };

// A picture as a 32-bit icon frame (bottom-up BGRA rows, then its AND mask), as a Dib that
// a test may change before writing it.
inline Dib bitmapDib(const QImage& img, Mask mask = Mask::FromAlpha)
{
    const int w = img.width(), h = img.height();
    Dib dib{w, h, 32};
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            dib.rows.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(qAlpha(c)));
        }
    const int maskStride = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, 0);
        for (int x = 0; x < w && mask == Mask::FromAlpha; ++x)
            if (qAlpha(img.pixel(x, y)) < 128)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        dib.andMask += row;
    }
    return dib;
}
inline QByteArray bitmapFrame(const QImage& img, Mask mask = Mask::FromAlpha) { return bitmapDib(img, mask).bytes(); }

// ---- files ----------------------------------------------------------------------------

// A frame as the directory lists it: its bytes, the size the directory says (256 is
// written as 0) and its bit count.
struct Listed {
    QByteArray data;
    int w = 0;
    int h = 0;
    int bits = 0;
};
// A square frame of `side` pixels at `bits`, listed so.
inline Listed square(int side, QByteArray data, int bits = 32) { return {std::move(data), side, side, bits}; }

// An icon (type 1) or cursor (type 2) file of the given frames, in their order.
inline QByteArray iconOf(const std::vector<Listed>& frames, quint16 type = 1)
{
    QByteArray b(6 + 16 * qsizetype(frames.size()), 0);
    putLe16(b, 2, type);
    putLe16(b, 4, quint16(frames.size()));
    quint32 offset = quint32(b.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const qsizetype at = entryAt(int(i));
        b[at] = char(frames[i].w & 0xff);
        b[at + 1] = char(frames[i].h & 0xff);
        putLe16(b, at + 4, type == 1 ? 1 : 0);
        putLe16(b, at + 6, quint16(frames[i].bits));
        putLe32(b, at + 8, quint32(frames[i].data.size()));
        putLe32(b, at + 12, offset);
        offset += quint32(frames[i].data.size());
    }
    for (const Listed& f : frames)
        b += f.data;
    return b;
}

// A BMP file of a bitmap that is not an icon frame (`icon` false).
inline QByteArray bmpFile(const Dib& dib)
{
    const QByteArray d = dib.bytes();
    const qsizetype pixelsAt =
        14 + dib.headerSize + (dib.headerSize < 52 && !dib.masks.empty() ? 12 : 0) + dib.palette.size();
    QByteArray b(14, 0);
    b[0] = 'B';
    b[1] = 'M';
    putLe32(b, 2, quint32(14 + d.size()));
    putLe32(b, 10, quint32(pixelsAt));
    return b + d;
}

} // namespace icowriter
