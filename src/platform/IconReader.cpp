#include "platform/IconReader.h"

#include "platform/FileNames.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::ico {
namespace {

constexpr qint64 HeaderBytes = 6;
constexpr qint64 EntryBytes = 16;
constexpr qint64 BitmapHeaderBytes = 40;  // BITMAPINFOHEADER
constexpr qint64 LargestBitmapHeader = 124;  // BITMAPV5HEADER; fields past 40 are unused
constexpr qint64 PngHeadBytes = 8 + 8 + 13 + 4;  // signature, IHDR chunk with its CRC
constexpr uchar PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

quint16 le16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
qint32 les32(const uchar* p) { return static_cast<qint32>(le32(p)); }
quint32 be32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}
bool isPng(const uchar* p, qint64 n) { return n >= 8 && std::memcmp(p, PngSignature, 8) == 0; }

Decoded fail(const QString& why) { return Decoded{QImage(), why}; }

// Where the bytes come from. read() returns exactly `len` bytes at `off` (the caller has
// checked the range against size()); the pointer is valid until the next read.
class Source {
public:
    explicit Source(qint64 size) : size_(size) {}
    virtual ~Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    qint64 size() const { return size_; }
    virtual const uchar* read(qint64 off, qint64 len, QString& err) = 0;

private:
    qint64 size_;
};

class MemorySource final : public Source {
public:
    MemorySource(const uchar* data, qint64 size) : Source(size), data_(data) {}
    const uchar* read(qint64 off, qint64 len, QString& err) override
    {
        if (off < 0 || len < 0 || off > size() || len > size() - off) {
            err = QStringLiteral("read outside the data");
            return nullptr;
        }
        return data_ + off;
    }

private:
    const uchar* data_;
};

// Exact-range reads of an open regular file; a file that shrinks meanwhile is a failure.
class FileSource final : public Source {
public:
    FileSource(int fd, qint64 size) : Source(size), fd_(fd) {}
    ~FileSource() override { ::close(fd_); }
    const uchar* read(qint64 off, qint64 len, QString& err) override
    {
        if (off < 0 || len < 0 || off > size() || len > size() - off) {
            err = QStringLiteral("read outside the file");
            return nullptr;
        }
        buf_.resize(static_cast<size_t>(len));
        qint64 done = 0;
        while (done < len) {
            const ssize_t got = ::pread(fd_, buf_.data() + done, static_cast<size_t>(len - done),
                                        static_cast<off_t>(off + done));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                err = QStringLiteral("cannot read the file: %1").arg(qt_error_string(errno));
                return nullptr;
            }
            if (got == 0) {
                err = QStringLiteral("the file became shorter while it was read");
                return nullptr;
            }
            done += got;
        }
        return buf_.data();
    }

private:
    int fd_;
    std::vector<uchar> buf_;
};

struct Entry {
    int number = 0;     // 1-based, as reasons name it
    int width = 0;      // directory sizes; the byte 0 stands for 256
    int height = 0;
    int depth = 0;      // bits per pixel the directory claims, 0 when it does not say
    qint64 offset = 0;
    qint64 bytes = 0;
    int extent() const { return std::max(width, height); }
};

// A directory size is one byte, with 0 meaning 256 or more; a frame more than twice or less
// than half the listed size is not the frame the directory describes.
bool sizeAgrees(int listed, int real)
{
    if (listed == 256 && real >= 256)
        return true;
    return real <= 2 * listed && listed <= 2 * real;
}

QString frameReason(const Entry& e, const QString& what)
{
    return QStringLiteral("frame %1: %2").arg(e.number).arg(what);
}

// The bit depth the directory claims: the bit count, else derived from the colour count.
// Only a hint for choosing between frames of one size; the frame's header decides decoding.
int listedDepth(quint16 bitCount, uchar colourCount)
{
    if (bitCount >= 1 && bitCount <= 32)
        return bitCount;
    if (colourCount > 0) {
        int bits = 0;
        while ((1 << bits) < colourCount)
            ++bits;
        return std::max(bits, 1);
    }
    return 0;
}

// The depth a frame's own header states, for a tie the directory cannot break.
int peekDepth(Source& src, const Entry& e)
{
    QString ignored;
    const qint64 n = std::min<qint64>(e.bytes, PngHeadBytes);
    const uchar* p = src.read(e.offset, n, ignored);
    if (!p)
        return 0;
    if (isPng(p, n)) {
        if (n < 26)
            return 0;
        const int bits = p[24];
        switch (p[25]) {  // colour type: grey, RGB, palette, grey+alpha, RGBA
        case 0: return bits;
        case 2: return bits * 3;
        case 3: return bits;
        case 4: return bits * 2;
        case 6: return bits * 4;
        default: return 0;
        }
    }
    return n >= 16 ? le16(p + 14) : 0;
}

// The frame for a cell of `target` device pixels: the exact size with the most colours;
// else the nearest larger frame (scaled down); else the largest smaller one (enlarged).
const Entry& chooseFrame(Source& src, std::vector<Entry>& entries, int target)
{
    int wanted = -1;
    for (const Entry& e : entries)
        if (e.extent() == target)
            wanted = target;
    if (wanted < 0)
        for (const Entry& e : entries)
            if (e.extent() > target && (wanted < 0 || e.extent() < wanted))
                wanted = e.extent();
    if (wanted < 0)
        for (const Entry& e : entries)
            wanted = std::max(wanted, e.extent());

    std::vector<Entry*> candidates;
    for (Entry& e : entries)
        if (e.extent() == wanted)
            candidates.push_back(&e);
    if (candidates.size() > 1)
        for (Entry* e : candidates)
            if (e->depth == 0)
                e->depth = peekDepth(src, *e);
    // First of the deepest, in directory order.
    const Entry* best = candidates.front();
    for (const Entry* e : candidates)
        if (e->depth > best->depth)
            best = e;
    return *best;
}

QString checkFrameSize(const Entry& e, qint64 w, qint64 h)
{
    if (w <= 0 || h <= 0)
        return frameReason(e, QStringLiteral("dimensions %1 x %2 make no sense").arg(w).arg(h));
    if (w > MaxFrameSide || h > MaxFrameSide)
        return frameReason(e, QStringLiteral("%1 x %2 pixels is too large for an icon (at most %3)")
                                  .arg(w).arg(h).arg(MaxFrameSide));
    if (!sizeAgrees(e.width, int(w)) || !sizeAgrees(e.height, int(h)))
        return frameReason(e, QStringLiteral("its size %1 x %2 disagrees with the directory's %3 x %4")
                                  .arg(w).arg(h).arg(e.width).arg(e.height));
    return {};
}

// Behind Qt's PNG decoder, libpng allocates a text chunk as long as its length field says,
// and inflates every compressed text chunk up to 8 MB and keeps them all. So every chunk
// must lie inside the frame, and the decoder gets only the chunks that make up the pixels:
// the critical ones and transparency. `kept` stays null when nothing had to be left out.
QString pixelChunks(const Entry& e, const uchar* p, qint64 n, QByteArray& kept)
{
    auto keep = [](const uchar* type) { return (type[0] & 0x20) == 0 || std::memcmp(type, "tRNS", 4) == 0; };
    // First only check, so that the usual PNG without extras is not copied at all.
    qint64 at = 8;
    qint64 keptBytes = 8;
    for (;;) {
        if (n - at < 12)
            return frameReason(e, QStringLiteral("PNG frame is truncated"));
        const qint64 length = be32(p + at);
        if (length > n - at - 12)
            return frameReason(e, QStringLiteral("PNG frame is damaged: a chunk of %1 bytes runs past its end")
                                      .arg(length));
        const uchar* type = p + at + 4;
        if (keep(type))
            keptBytes += length + 12;
        at += length + 12;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
    }
    if (keptBytes == at)
        return {};
    kept.reserve(keptBytes);
    kept.append(reinterpret_cast<const char*>(p), 8);
    for (qint64 pos = 8; pos < at;) {
        const qint64 chunk = qint64(be32(p + pos)) + 12;
        if (keep(p + pos + 4))
            kept.append(reinterpret_cast<const char*>(p + pos), chunk);
        pos += chunk;
    }
    return {};
}

// `p` holds the first `n` bytes of the frame.
QString decodePng(Source& src, const Entry& e, const uchar* p, qint64 n, QImage& out)
{
    QString err;
    if (n < PngHeadBytes)
        return frameReason(e, QStringLiteral("PNG frame is truncated"));
    if (be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return frameReason(e, QStringLiteral("PNG frame has no image header"));
    const qint64 w = be32(p + 16);
    const qint64 h = be32(p + 20);
    if (QString why = checkFrameSize(e, w, h); !why.isEmpty())
        return why;

    p = src.read(e.offset, e.bytes, err);
    if (!p)
        return err;
    QByteArray kept;
    if (QString why = pixelChunks(e, p, e.bytes, kept); !why.isEmpty())
        return why;
    QImage img;
    const bool decoded = kept.isNull() ? img.loadFromData(p, int(e.bytes), "PNG")
                                       : img.loadFromData(kept, "PNG");
    if (!decoded || img.isNull())
        return frameReason(e, QStringLiteral("PNG frame does not decode"));
    if (img.width() != w || img.height() != h)
        return frameReason(e, QStringLiteral("PNG frame decodes to %1 x %2, not its header's %3 x %4")
                                  .arg(img.width()).arg(img.height()).arg(w).arg(h));
    out = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return out.isNull() ? frameReason(e, QStringLiteral("out of memory")) : QString();
}

QString decodeBitmap(Source& src, const Entry& e, const uchar* p, qint64 n, QImage& out)
{
    QString err;
    if (n < BitmapHeaderBytes)
        return frameReason(e, QStringLiteral("bitmap header is truncated"));
    const qint64 headerSize = le32(p);
    const qint64 w = les32(p + 4);
    const qint64 fullHeight = les32(p + 8);  // colour rows and mask rows together
    const int bpp = le16(p + 14);
    const quint32 compression = le32(p + 16);
    const qint64 coloursUsed = le32(p + 32);

    if (headerSize < BitmapHeaderBytes || headerSize > LargestBitmapHeader)
        return frameReason(e, QStringLiteral("unknown bitmap header (%1 bytes)").arg(headerSize));
    if (fullHeight <= 0 || fullHeight % 2 != 0)
        return frameReason(e, QStringLiteral("bitmap height %1 makes no sense for an icon").arg(fullHeight));
    const qint64 h = fullHeight / 2;
    if (QString why = checkFrameSize(e, w, h); !why.isEmpty())
        return why;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return frameReason(e, QStringLiteral("unsupported bit depth %1").arg(bpp));
    if (compression != 0)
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

    // All in 64 bits: w and h are at most MaxFrameSide, so nothing here can overflow.
    const qint64 colourStride = ((w * bpp + 31) / 32) * 4;
    const qint64 maskStride = ((w + 31) / 32) * 4;
    const qint64 paletteAt = headerSize;
    const qint64 pixelsAt = paletteAt + paletteSize * 4;
    const qint64 maskAt = pixelsAt + colourStride * h;
    const qint64 end = maskAt + maskStride * h;
    // Some writers leave out the mask of a 32-bit frame; its alpha channel stands alone then.
    const bool hasMask = end <= e.bytes;
    if (!hasMask && !(bpp == 32 && maskAt <= e.bytes))
        return frameReason(e, QStringLiteral("bitmap is truncated: needs %1 bytes, has %2")
                                  .arg(end).arg(e.bytes));

    p = src.read(e.offset, hasMask ? end : maskAt, err);
    if (!p)
        return err;

    QRgb palette[256];
    std::fill(std::begin(palette), std::end(palette), qRgb(0, 0, 0));
    if (bpp <= 8)
        for (qint64 i = 0; i < paletteSize; ++i) {
            const uchar* c = p + paletteAt + i * 4;
            palette[i] = qRgb(c[2], c[1], c[0]);
        }

    QImage img(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return frameReason(e, QStringLiteral("out of memory"));

    // A 32-bit frame whose alpha bytes are all zero predates alpha: its mask decides.
    bool useAlpha = false;
    if (bpp == 32)
        for (qint64 y = 0; y < h && !useAlpha; ++y) {
            const uchar* row = p + pixelsAt + y * colourStride;
            for (qint64 x = 0; x < w; ++x)
                if (row[x * 4 + 3] != 0) {
                    useAlpha = true;
                    break;
                }
        }

    // Bitmap rows run bottom-up.
    for (qint64 y = 0; y < h; ++y) {
        const uchar* row = p + pixelsAt + (h - 1 - y) * colourStride;
        const uchar* mask = hasMask ? p + maskAt + (h - 1 - y) * maskStride : nullptr;
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        for (qint64 x = 0; x < w; ++x) {
            QRgb c;
            switch (bpp) {
            case 1: c = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: c = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xf]; break;
            case 8: c = palette[row[x]]; break;
            case 24: c = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
            default: c = qRgba(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]); break;
            }
            if (bpp == 32 && useAlpha) {
                dst[x] = qPremultiply(c);
                continue;
            }
            const bool transparent = mask && ((mask[x >> 3] >> (7 - (x & 7))) & 1);
            dst[x] = transparent ? 0u : (c | 0xff000000u);
        }
    }
    out = std::move(img);
    return {};
}

QString decodeFrame(Source& src, const Entry& e, QImage& out)
{
    // The head of the frame, copied: the decoders read the whole frame afterwards.
    QString err;
    uchar head[BitmapHeaderBytes];
    static_assert(BitmapHeaderBytes >= PngHeadBytes);
    const qint64 n = std::min<qint64>(e.bytes, BitmapHeaderBytes);
    const uchar* p = src.read(e.offset, n, err);
    if (!p)
        return err;
    std::memcpy(head, p, size_t(n));
    if (isPng(head, n))
        return decodePng(src, e, head, n, out);
    if (n >= 4 && le32(head) == 12)
        return frameReason(e, QStringLiteral("old-style bitmap headers are not supported"));
    if (n >= 4 && le32(head) >= BitmapHeaderBytes && le32(head) <= LargestBitmapHeader)
        return decodeBitmap(src, e, head, n, out);
    return frameReason(e, QStringLiteral("neither a bitmap nor a PNG image"));
}

// Copies `from` into `to` with its top-left corner at (x, y); both premultiplied ARGB32.
void blit(const QImage& from, QImage& to, int x, int y)
{
    for (int row = 0; row < from.height(); ++row)
        std::memcpy(to.scanLine(y + row) + x * 4, from.constScanLine(row), size_t(from.width()) * 4);
}

// The cell picture: a larger frame scaled down smoothly; a smaller one enlarged by the whole
// factor that fits, crisp; either centred on a transparent square.
QImage placeInCell(const QImage& frame, int target)
{
    QImage cell(target, target, QImage::Format_ARGB32_Premultiplied);
    if (cell.isNull())
        return cell;
    cell.fill(0u);
    const int w = frame.width();
    const int h = frame.height();
    const int extent = std::max(w, h);
    if (extent > target) {
        const int sw = std::max(1, int(std::lround(double(w) * target / extent)));
        const int sh = std::max(1, int(std::lround(double(h) * target / extent)));
        QImage scaled = frame.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (scaled.isNull())
            return QImage();
        blit(scaled, cell, (target - sw) / 2, (target - sh) / 2);
        return cell;
    }
    const int k = target / extent;
    const int left = (target - w * k) / 2;
    const int top = (target - h * k) / 2;
    if (k == 1) {
        blit(frame, cell, left, top);
        return cell;
    }
    for (int y = 0; y < h * k; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(frame.constScanLine(y / k));
        auto* dst = reinterpret_cast<QRgb*>(cell.scanLine(top + y)) + left;
        for (int x = 0; x < w * k; ++x)
            dst[x] = src[x / k];
    }
    return cell;
}

// Names the kind of file that is not an icon, when it is recognisable; empty otherwise.
QString otherFormat(const uchar* p, qint64 n)
{
    if (n >= 4 && std::memcmp(p, PngSignature, 4) == 0)
        return QStringLiteral("not an icon: a PNG image");
    if (n >= 2 && p[0] == 'B' && p[1] == 'M')
        return QStringLiteral("not an icon: a BMP image");
    const bool text = std::all_of(p, p + n, [](uchar c) {
        return (c >= 0x20 && c < 0x7f) || c == '\t' || c == '\n' || c == '\r' || c >= 0x80;
    });
    if (text)
        return QStringLiteral("not an icon: looks like text");
    return {};
}

Decoded decode(Source& src, int cellSize, qreal dpr)
{
    if (cellSize < 1 || !std::isfinite(dpr) || dpr <= 0 || cellSize * dpr > MaxCellPixels)
        return fail(QStringLiteral("invalid cell size %1 at device pixel ratio %2").arg(cellSize).arg(dpr));
    const int target = std::max(1, int(std::lround(cellSize * dpr)));

    const qint64 size = src.size();
    if (size == 0)
        return fail(QStringLiteral("the file is empty"));
    QString err;
    const qint64 headN = std::min(size, HeaderBytes);
    const uchar* p = src.read(0, headN, err);
    if (!p)
        return fail(err);
    if (headN < HeaderBytes) {
        const QString other = otherFormat(p, headN);
        return fail(!other.isEmpty() ? other
                                     : QStringLiteral("truncated: %1 bytes is too short for an icon").arg(size));
    }
    const quint16 reserved = le16(p);
    const quint16 type = le16(p + 2);
    const int count = le16(p + 4);
    if (reserved != 0) {
        const QString other = otherFormat(p, headN);
        return fail(!other.isEmpty() ? other : QStringLiteral("not an icon file"));
    }
    if (type == 2)
        return fail(QStringLiteral("not an icon: a cursor"));
    if (type != 1)
        return fail(QStringLiteral("not an icon file (type %1)").arg(type));
    if (count == 0)
        return fail(QStringLiteral("the icon has no frames"));
    if (count > MaxFrames)
        return fail(QStringLiteral("absurd frame count %1").arg(count));
    const qint64 directoryEnd = HeaderBytes + EntryBytes * count;
    if (directoryEnd > size)
        return fail(QStringLiteral("truncated: a directory of %1 frames needs %2 bytes, the file has %3")
                        .arg(count).arg(directoryEnd).arg(size));

    p = src.read(HeaderBytes, EntryBytes * count, err);
    if (!p)
        return fail(err);
    std::vector<Entry> entries(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uchar* d = p + EntryBytes * i;
        Entry& e = entries[size_t(i)];
        e.number = i + 1;
        e.width = d[0] ? d[0] : 256;
        e.height = d[1] ? d[1] : 256;
        e.depth = listedDepth(le16(d + 6), d[2]);
        e.bytes = le32(d + 8);
        e.offset = le32(d + 12);
        // Both fields are 32-bit, so the 64-bit sums below cannot overflow.
        if (e.bytes == 0)
            return fail(frameReason(e, QStringLiteral("has no data")));
        if (e.bytes > MaxFrameBytes)
            return fail(frameReason(e, QStringLiteral("%1 bytes is too large for an icon frame").arg(e.bytes)));
        if (e.offset < directoryEnd)
            return fail(frameReason(e, QStringLiteral("overlaps the icon directory")));
        if (e.offset + e.bytes > size)
            return fail(frameReason(e, QStringLiteral("lies outside the file (%1 bytes at %2, the file has %3)")
                                           .arg(e.bytes).arg(e.offset).arg(size)));
    }

    const Entry& chosen = chooseFrame(src, entries, target);
    QImage frame;
    if (QString why = decodeFrame(src, chosen, frame); !why.isEmpty())
        return fail(why);
    QImage cell = placeInCell(frame, target);
    if (cell.isNull())
        return fail(QStringLiteral("out of memory"));
    cell.setDevicePixelRatio(dpr);
    return Decoded{std::move(cell), QString()};
}

QString describeNonRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("not a regular file: a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("not a regular file: a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("not a regular file: a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("not a regular file: a socket");
    return QStringLiteral("not a regular file");
}

QString describeErrno(int e)
{
    switch (e) {
    case ENOENT: return QStringLiteral("the file does not exist");
    case EACCES:
    case EPERM: return QStringLiteral("permission denied");
    default: return QStringLiteral("cannot open the file: %1").arg(qt_error_string(e));
    }
}

} // namespace

Decoded readIconFile(const QString& path, int cellSize, qreal dpr)
{
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));
    const QByteArray native = NameToBytes(path);
    if (native.contains('\0'))
        return fail(QStringLiteral("the file name is not valid"));

    // Look before opening, so that a FIFO or a device is never opened at all; look again at
    // what was opened, in case the name changed hands in between.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return fail(describeErrno(errno));
    if (!S_ISREG(st.st_mode))
        return fail(describeNonRegular(st.st_mode));
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(describeErrno(errno));
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(describeErrno(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(describeNonRegular(st.st_mode));
    }
    FileSource src(fd, qint64(st.st_size));
    return decode(src, cellSize, dpr);
}

Decoded decodeIcon(const uchar* data, qsizetype size, int cellSize, qreal dpr)
{
    if (size < 0 || (size > 0 && !data))
        return fail(QStringLiteral("no data"));
    MemorySource src(data, size);
    return decode(src, cellSize, dpr);
}

} // namespace rt::ico
