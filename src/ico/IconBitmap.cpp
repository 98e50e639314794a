#include "ico/IconReaderInternal.h"

#include <iterator>

// Bitmap frames: BI_RGB and BITFIELDS rows, palettes, alpha and the AND mask.
namespace rt::ico::detail {
namespace {

enum class Channels { Rgb555, Rgb565, Bgr888 };

// Pixel formats of BITFIELDS frames: the standard masks only.
QString bitfieldsFormat(const Entry& e, int bpp, const uchar* masks, Channels& ch)
{
    const quint32 r = le32(masks), g = le32(masks + 4), b = le32(masks + 8);
    if (bpp == 16 && r == 0x7c00 && g == 0x03e0 && b == 0x001f)
        ch = Channels::Rgb555;
    else if (bpp == 16 && r == 0xf800 && g == 0x07e0 && b == 0x001f)
        ch = Channels::Rgb565;
    else if (bpp == 32 && r == 0x00ff0000 && g == 0x0000ff00 && b == 0x000000ff)
        ch = Channels::Bgr888;
    else
        return frameReason(e, QStringLiteral("unsupported BITFIELDS masks %1/%2/%3 for a %4-bit frame")
                                  .arg(r, 0, 16).arg(g, 0, 16).arg(b, 0, 16).arg(bpp));
    return {};
}

QRgb from16(quint16 v, Channels ch)
{
    auto five = [](int c) { return (c << 3) | (c >> 2); };
    if (ch == Channels::Rgb565)
        return qRgb(five((v >> 11) & 31), (((v >> 5) & 63) << 2) | (((v >> 5) & 63) >> 4), five(v & 31));
    return qRgb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
}

// The colours of one stored row of a bitmap, as unpremultiplied ARGB: palette and 16 and
// 24-bit colours opaque, 32-bit ones with the alpha byte the bitmap holds.
void colourRow(int bpp, const uchar* row, qint64 w, const QRgb* palette, Channels ch, QRgb* out)
{
    switch (bpp) {
    case 1:
        for (qint64 x = 0; x < w; ++x)
            out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        for (qint64 x = 0; x < w; ++x)
            out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xf];
        break;
    case 8:
        for (qint64 x = 0; x < w; ++x)
            out[x] = palette[row[x]];
        break;
    case 16:
        for (qint64 x = 0; x < w; ++x)
            out[x] = from16(le16(row + x * 2), ch);
        break;
    case 24:
        for (qint64 x = 0; x < w; ++x)
            out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
        break;
    default:
        // Blue, green, red, alpha in memory: a QRgb read as a little-endian word.
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            std::memcpy(out, row, size_t(w) * 4);
        else
            for (qint64 x = 0; x < w; ++x)
                out[x] = le32(row + x * 4);
        break;
    }
}

// Clears the pixels whose AND-mask bit is set.
void clearMasked(const uchar* mask, qint64 w, QRgb* row)
{
    for (qint64 x = 0; x < w; x += 8) {
        const uchar bits = mask[x >> 3];
        if (bits == 0)
            continue;
        for (qint64 k = x; k < std::min(w, x + 8); ++k)
            if ((bits >> (7 - (k - x))) & 1)
                row[k] = 0;
    }
}

} // namespace

QString decodeBitmap(Source& src, const Entry& e, qint64 bmpPixelsAt, QImage& out)
{
    QString err;
    const uchar* p = src.read(e.offset, BitmapHeaderBytes, err);
    if (!p)
        return err;
    const qint64 headerSize = le32(p);
    const bool topDown = e.kind == Kind::BmpFile && les32(p + 8) < 0;
    const int bpp = le16(p + 14);
    const quint32 compression = le32(p + 16);
    const qint64 coloursUsed = le32(p + 32);
    const qint64 w = e.width;
    const qint64 h = e.height;

    if (headerSize > e.bytes)
        return frameReason(e, QStringLiteral("bitmap header is truncated"));
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return frameReason(e, QStringLiteral("unsupported bit depth %1").arg(bpp));
    if (compression == BiBitfields && bpp != 16 && bpp != 32)
        return frameReason(e, QStringLiteral("BITFIELDS make no sense for a %1-bit frame").arg(bpp));
    if (compression != BiRgb && compression != BiBitfields)
        return frameReason(e, QStringLiteral("compressed bitmaps are not supported"));
    qint64 paletteSize = coloursUsed;
    if (bpp <= 8) {
        if (coloursUsed > (qint64(1) << bpp))
            return frameReason(e, QStringLiteral("%1 colours make no sense for a %2-bit frame")
                                      .arg(coloursUsed).arg(bpp));
        if (paletteSize == 0)
            paletteSize = qint64(1) << bpp;
    } else if (coloursUsed > 256) {
        // A true-colour bitmap may carry an optional colour table; a huge one is nonsense.
        return frameReason(e, QStringLiteral("%1 colours make no sense for a %2-bit frame")
                                  .arg(coloursUsed).arg(bpp));
    }

    // The three masks of a BITFIELDS bitmap follow a 40-byte header and are part of larger ones.
    Channels channels = bpp == 16 ? Channels::Rgb555 : Channels::Bgr888;
    bool alphaUnused = false;
    const qint64 masksAt = headerSize >= 52 ? 40 : headerSize;
    const qint64 paletteAt = compression == BiBitfields && headerSize < 52 ? headerSize + 12 : headerSize;
    if (compression == BiBitfields) {
        if (masksAt + 12 > e.bytes)
            return frameReason(e, QStringLiteral("bitmap is truncated: its BITFIELDS masks are missing"));
        if (!(p = src.read(e.offset, masksAt + 12, err)))
            return err;
        if (QString why = bitfieldsFormat(e, bpp, p + masksAt, channels); !why.isEmpty())
            return why;
        if (headerSize >= 56) {
            if (!(p = src.read(e.offset, 56, err)))
                return err;
            alphaUnused = le32(p + 52) == 0;
        }
    }

    // All in 64 bits: w and h are at most MaxFrameSide, so nothing here can overflow.
    const qint64 colourStride = ((w * bpp + 31) / 32) * 4;
    const qint64 maskStride = ((w + 31) / 32) * 4;
    qint64 pixelsAt = paletteAt + paletteSize * 4;
    if (e.kind == Kind::BmpFile && bmpPixelsAt > pixelsAt)
        pixelsAt = bmpPixelsAt;  // the file header says where the pixels start
    const qint64 maskAt = pixelsAt + colourStride * h;
    const qint64 end = e.kind == Kind::IconBitmap ? maskAt + maskStride * h : maskAt;
    // Some writers leave out the mask of a true-colour frame; it is opaque then, or its
    // alpha channel stands alone.
    const bool hasMask = e.kind == Kind::IconBitmap && end <= e.bytes;
    if (end > e.bytes && !(bpp >= 16 && maskAt <= e.bytes))
        return frameReason(e, QStringLiteral("bitmap is truncated: needs %1 bytes, has %2")
                                  .arg(end).arg(e.bytes));

    if (!(p = src.read(e.offset, hasMask ? end : maskAt, err)))
        return err;

    QRgb palette[256];
    std::fill(std::begin(palette), std::end(palette), qRgb(0, 0, 0));
    if (bpp <= 8)
        for (qint64 i = 0; i < paletteSize; ++i) {
            const uchar* c = p + paletteAt + i * 4;
            palette[i] = qRgb(c[2], c[1], c[0]);
        }

    // A 32-bit frame whose alpha bytes are all zero predates alpha: its mask decides.
    bool useAlpha = false;
    if (bpp == 32 && !alphaUnused)
        for (qint64 y = 0; y < h && !useAlpha; ++y) {
            const uchar* row = p + pixelsAt + y * colourStride;
            for (qint64 x = 0; x < w; ++x)
                if (row[x * 4 + 3] != 0) {
                    useAlpha = true;
                    break;
                }
        }

    // With alpha the rows are copied as they are and premultiplied by Qt's own (vectorised)
    // conversion at the end; otherwise every pixel is opaque unless the mask clears it.
    QImage img(int(w), int(h), useAlpha ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return frameReason(e, QStringLiteral("out of memory"));
    uchar* const bits = img.bits();
    const qsizetype bytesPerLine = img.bytesPerLine();
    for (qint64 y = 0; y < h; ++y) {
        const qint64 stored = topDown ? y : h - 1 - y;  // rows normally run bottom-up
        auto* dst = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
        colourRow(bpp, p + pixelsAt + stored * colourStride, w, palette, channels, dst);
        if (useAlpha)
            continue;
        if (bpp == 32)
            for (qint64 x = 0; x < w; ++x)
                dst[x] |= 0xff000000u;
        if (hasMask)
            clearMasked(p + maskAt + stored * maskStride, w, dst);
    }
    if (useAlpha)
        img.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return frameReason(e, QStringLiteral("out of memory"));
    out = std::move(img);
    return {};
}

} // namespace rt::ico::detail
