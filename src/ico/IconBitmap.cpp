#include "ico/IconReaderInternal.h"

#include <QCoreApplication>
#include <bit>
#include <iterator>
#include <optional>

// Bitmap frames: BI_RGB and BITFIELDS rows, palettes, alpha and the AND mask.
namespace rt::ico::detail {
namespace {

enum class Channels { Rgb555, Rgb565, Bgr888, Masks };

// One colour channel of a BITFIELDS pixel: where its bits lie.
struct Field {
    int shift = 0;
    int bits = 0;  // 0: the pixel has no such channel

    // The channel of pixel value `v` widened or narrowed to 8 bits; short channels repeat
    // their bits, so that all ones is 255.
    int of(quint32 v) const
    {
        const quint32 c = (v >> shift) & quint32((quint64(1) << bits) - 1);
        if (bits >= 8)
            return int(c >> (bits - 8));
        quint32 r = 0;
        int filled = 0;
        while (filled < 8) {
            r = (r << bits) | c;
            filled += bits;
        }
        return int(r >> (filled - 8));
    }
};

// How a frame's pixels hold their colours. The standard layouts have their own fast paths;
// any other masks go through the fields.
struct PixelFormat {
    Channels ch = Channels::Bgr888;
    Field red, green, blue, alpha;
};

// A mask's field, or the reason it is none: one run of bits inside the pixel, or no bits at
// all where the channel may be missing (alpha).
QString fieldOf(quint32 mask, int bpp, bool mayBeEmpty, Field& f)
{
    if (mask == 0)
        return mayBeEmpty ? QString() : QCoreApplication::translate("IconReader", "is empty");
    if (bpp < 32 && (mask >> bpp) != 0)
        return QCoreApplication::translate("IconReader", "lies outside a %1-bit pixel").arg(bpp);
    f.shift = std::countr_zero(mask);
    const quint32 run = mask >> f.shift;
    if ((run & (run + 1)) != 0)
        return QCoreApplication::translate("IconReader", "is not one run of bits");
    f.bits = std::popcount(run);
    return {};
}

// Pixel formats of BITFIELDS frames: any contiguous masks that do not overlap, as the bitmap
// format allows (0xff/0xff00/0xff0000 as well as the usual 0xff0000/0xff00/0xff). `alpha`
// is the alpha mask where the header has one.
QString bitfieldsFormat(const Entry& e, int bpp, const uchar* masks, std::optional<quint32> alpha, PixelFormat& fmt)
{
    const quint32 m[4] = {le32(masks), le32(masks + 4), le32(masks + 8), alpha.value_or(0)};
    static const char* const names[4] = {"red", "green", "blue", "alpha"};
    auto refuse = [&](const QString& why) {
        QString list = QStringLiteral("%1/%2/%3").arg(m[0], 0, 16).arg(m[1], 0, 16).arg(m[2], 0, 16);
        if (alpha && *alpha)
            list += QStringLiteral("/%1").arg(*alpha, 0, 16);
        return frameReason(e, QCoreApplication::translate("IconReader", "BITFIELDS masks %1 of a %2-bit frame: %3").arg(list).arg(bpp).arg(why));
    };
    Field* fields[4] = {&fmt.red, &fmt.green, &fmt.blue, &fmt.alpha};
    for (int i = 0; i < 4; ++i)
        if (QString why = fieldOf(m[i], bpp, i == 3, *fields[i]); !why.isEmpty())
            return refuse(QCoreApplication::translate("IconReader", "the %1 mask %2").arg(QLatin1String(names[i]), why));
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (m[i] & m[j])
                return refuse(QCoreApplication::translate("IconReader", "the %1 and %2 masks overlap").arg(QLatin1String(names[i]), QLatin1String(names[j])));

    if (bpp == 16 && !m[3] && m[0] == 0x7c00 && m[1] == 0x03e0 && m[2] == 0x001f)
        fmt.ch = Channels::Rgb555;
    else if (bpp == 16 && !m[3] && m[0] == 0xf800 && m[1] == 0x07e0 && m[2] == 0x001f)
        fmt.ch = Channels::Rgb565;
    else if (bpp == 32 && m[0] == 0x00ff0000 && m[1] == 0x0000ff00 && m[2] == 0x000000ff
             && (m[3] == 0 || m[3] == 0xff000000u))
        fmt.ch = Channels::Bgr888;
    else {
        fmt.ch = Channels::Masks;
        // Without an alpha mask a 32-bit pixel's alpha is its top byte, as in every icon
        // with alpha, when no colour uses it.
        if (bpp == 32 && !alpha && ((m[0] | m[1] | m[2]) & 0xff000000u) == 0)
            fmt.alpha = Field{24, 8};
    }
    return {};
}

quint32 pixelAt(int bpp, const uchar* row, qint64 x)
{
    return bpp == 16 ? le16(row + x * 2) : le32(row + x * 4);
}

QRgb from16(quint16 v, Channels ch)
{
    auto five = [](int c) { return (c << 3) | (c >> 2); };
    if (ch == Channels::Rgb565)
        return qRgb(five((v >> 11) & 31), (((v >> 5) & 63) << 2) | (((v >> 5) & 63) >> 4), five(v & 31));
    return qRgb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
}

QRgb fromMasks(quint32 v, const PixelFormat& f)
{
    return qRgba(f.red.of(v), f.green.of(v), f.blue.of(v), f.alpha.bits ? f.alpha.of(v) : 255);
}

// The colours of one stored row of a bitmap, as unpremultiplied ARGB: palette and 16 and
// 24-bit colours opaque, 32-bit ones with the alpha byte the bitmap holds, BITFIELDS ones
// with the alpha their mask gives (opaque without one).
void colourRow(int bpp, const uchar* row, qint64 w, const QRgb* palette, const PixelFormat& fmt, QRgb* out)
{
    if (fmt.ch == Channels::Masks) {
        for (qint64 x = 0; x < w; ++x)
            out[x] = fromMasks(pixelAt(bpp, row, x), fmt);
        return;
    }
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
            out[x] = from16(le16(row + x * 2), fmt.ch);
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
        return frameReason(e, QCoreApplication::translate("IconReader", "bitmap header is truncated"));
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return frameReason(e, QCoreApplication::translate("IconReader", "unsupported bit depth %1").arg(bpp));
    if (compression == BiBitfields && bpp != 16 && bpp != 32)
        return frameReason(e, QCoreApplication::translate("IconReader", "BITFIELDS make no sense for a %1-bit frame").arg(bpp));
    if (compression != BiRgb && compression != BiBitfields)
        return frameReason(e, QCoreApplication::translate("IconReader", "compressed bitmaps are not supported"));
    qint64 paletteSize = coloursUsed;
    if (bpp <= 8) {
        if (coloursUsed > (qint64(1) << bpp))
            return frameReason(e, QCoreApplication::translate("IconReader", "%1 colours make no sense for a %2-bit frame")
                                      .arg(coloursUsed).arg(bpp));
        if (paletteSize == 0)
            paletteSize = qint64(1) << bpp;
    } else if (coloursUsed > 256) {
        // A true-colour bitmap may carry an optional colour table; a huge one is nonsense.
        return frameReason(e, QCoreApplication::translate("IconReader", "%1 colours make no sense for a %2-bit frame")
                                  .arg(coloursUsed).arg(bpp));
    }

    // The three masks of a BITFIELDS bitmap follow a 40-byte header and are part of larger ones.
    // Headers of 56 bytes and more hold an alpha mask after them.
    PixelFormat format{bpp == 16 ? Channels::Rgb555 : Channels::Bgr888, {}, {}, {}, {}};
    bool alphaUnused = false;
    const qint64 masksAt = headerSize >= 52 ? 40 : headerSize;
    const qint64 paletteAt = compression == BiBitfields && headerSize < 52 ? headerSize + 12 : headerSize;
    if (compression == BiBitfields) {
        if (masksAt + 12 > e.bytes)
            return frameReason(e, QCoreApplication::translate("IconReader", "bitmap is truncated: its BITFIELDS masks are missing"));
        if (!(p = src.read(e.offset, std::max<qint64>(masksAt + 12, headerSize >= 56 ? 56 : 0), err)))
            return err;
        const std::optional<quint32> alphaMask = headerSize >= 56 ? std::optional(le32(p + 52)) : std::nullopt;
        if (QString why = bitfieldsFormat(e, bpp, p + masksAt, alphaMask, format); !why.isEmpty())
            return why;
        alphaUnused = alphaMask == 0u;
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
        return frameReason(e, QCoreApplication::translate("IconReader", "bitmap is truncated: needs %1 bytes, has %2")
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

    // A 32-bit frame whose alpha bytes are all zero predates alpha: its mask decides. So does
    // a BITFIELDS frame whose alpha bits are all zero.
    bool useAlpha = false;
    if (format.ch == Channels::Masks) {
        const quint32 alphaBits = format.alpha.bits ? quint32((quint64(1) << format.alpha.bits) - 1) << format.alpha.shift : 0;
        for (qint64 y = 0; y < h && alphaBits && !useAlpha; ++y) {
            const uchar* row = p + pixelsAt + y * colourStride;
            for (qint64 x = 0; x < w && !useAlpha; ++x)
                useAlpha = (pixelAt(bpp, row, x) & alphaBits) != 0;
        }
    } else if (bpp == 32 && !alphaUnused) {
        for (qint64 y = 0; y < h && !useAlpha; ++y) {
            const uchar* row = p + pixelsAt + y * colourStride;
            for (qint64 x = 0; x < w; ++x)
                if (row[x * 4 + 3] != 0) {
                    useAlpha = true;
                    break;
                }
        }
    }

    // With alpha the rows are copied as they are and premultiplied by Qt's own (vectorised)
    // conversion at the end; otherwise every pixel is opaque unless the mask clears it.
    QImage img(int(w), int(h), useAlpha ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return frameReason(e, QCoreApplication::translate("IconReader", "out of memory"));
    uchar* const bits = img.bits();
    const qsizetype bytesPerLine = img.bytesPerLine();
    for (qint64 y = 0; y < h; ++y) {
        const qint64 stored = topDown ? y : h - 1 - y;  // rows normally run bottom-up
        auto* dst = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
        colourRow(bpp, p + pixelsAt + stored * colourStride, w, palette, format, dst);
        if (useAlpha)
            continue;
        if (bpp == 32 || format.ch == Channels::Masks)
            for (qint64 x = 0; x < w; ++x)
                dst[x] |= 0xff000000u;
        if (hasMask)
            clearMasked(p + maskAt + stored * maskStride, w, dst);
    }
    if (useAlpha)
        img.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return frameReason(e, QCoreApplication::translate("IconReader", "out of memory"));
    out = std::move(img);
    return {};
}

} // namespace rt::ico::detail
