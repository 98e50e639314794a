#pragma once
// Draws pictures and writes .ico files in memory for the benchmarks' inputs: 32-bit bitmap frames with their
// AND masks, PNG frames, and the icon directory in front of them.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace icowriter {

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


inline void le16(QByteArray& b, int v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); }
inline void le32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// A 32-bit bitmap frame with its AND mask, as icon writers store it.
inline QByteArray bitmapFrame(const QImage& img)
{
    const int w = img.width(), h = img.height();
    QByteArray b;
    le32(b, 40); le32(b, quint32(w)); le32(b, quint32(2 * h)); le16(b, 1); le16(b, 32);
    le32(b, 0); le32(b, 0); le32(b, 0); le32(b, 0); le32(b, 0); le32(b, 0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(qAlpha(c)));
        }
    const int maskStride = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, 0);
        for (int x = 0; x < w; ++x)
            if (qAlpha(img.pixel(x, y)) < 128)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        b.append(row);
    }
    return b;
}

inline QByteArray pngFrame(const QImage& img)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

struct Frame {
    int side;
    QByteArray data;
};

// The icon file of `frames`, in their order; a side of 256 or more is stored as 0.
inline QByteArray iconFile(const std::vector<Frame>& frames)
{
    QByteArray b;
    le16(b, 0); le16(b, 1); le16(b, static_cast<int>(frames.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(frames.size());
    for (const Frame& f : frames) {
        const int s = f.side >= 256 ? 0 : f.side;
        b.append(char(s)).append(char(s)).append(char(0)).append(char(0));
        le16(b, 1); le16(b, 32);
        le32(b, quint32(f.data.size())); le32(b, offset);
        offset += quint32(f.data.size());
    }
    for (const Frame& f : frames)
        b.append(f.data);
    return b;
}

} // namespace icowriter
