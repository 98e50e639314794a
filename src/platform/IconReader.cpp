#include "platform/IconReader.h"

#include "platform/FileNames.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <compare>
#include <cstring>
#include <memory>
#include <vector>

#include <libdeflate.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::ico {
namespace {

constexpr qint64 HeaderBytes = 6;
constexpr qint64 EntryBytes = 16;
constexpr qint64 BmpFileHeaderBytes = 14;  // "BM", file size, reserved, pixel offset
constexpr qint64 BitmapHeaderBytes = 40;  // BITMAPINFOHEADER
constexpr qint64 LargestBitmapHeader = 124;  // BITMAPV5HEADER
constexpr qint64 PngHeadBytes = 8 + 8 + 13 + 4;  // signature, IHDR chunk with its CRC
constexpr qint64 HeadBytes = BitmapHeaderBytes;  // what is read of every frame to rank it
constexpr qint64 SniffBytes = 256;  // what is looked at to name a file that is no icon
constexpr uchar PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr quint32 BiRgb = 0;
constexpr quint32 BiBitfields = 3;
static_assert(HeadBytes >= PngHeadBytes);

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

Decoded fail(const QString& why, QList<FrameInfo> frames = {})
{
    return Decoded{QImage(), why, std::move(frames)};
}

// Where the bytes come from. read() returns exactly `len` bytes at `off`, or null with the
// reason; the pointer is valid until the next read().
class Source {
public:
    explicit Source(qint64 size) : size_(size) {}
    virtual ~Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    qint64 size() const { return size_; }
    virtual const uchar* read(qint64 off, qint64 len, QString& err) = 0;
    // A hint that reads inside [off, off + len) follow; a source may fetch the range at once.
    virtual void prefetch(qint64 /*off*/, qint64 /*len*/) {}

protected:
    bool outside(qint64 off, qint64 len) const
    {
        return off < 0 || len < 0 || off > size_ || len > size_ - off;
    }

private:
    qint64 size_;
};

class MemorySource final : public Source {
public:
    MemorySource(const uchar* data, qint64 size) : Source(size), data_(data) {}
    const uchar* read(qint64 off, qint64 len, QString& err) override
    {
        if (outside(off, len)) {
            err = QStringLiteral("read outside the data");
            return nullptr;
        }
        return data_ + off;
    }

private:
    const uchar* data_;
};

// Reads exactly `len` bytes at `off` of `fd` into `to`; a file that shrinks is a failure.
QString readExactly(int fd, qint64 off, qint64 len, uchar* to)
{
    qint64 done = 0;
    while (done < len) {
        const ssize_t got = ::pread(fd, to + done, static_cast<size_t>(len - done), static_cast<off_t>(off + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return QStringLiteral("cannot read the file: %1").arg(qt_error_string(errno));
        }
        if (got == 0)
            return QStringLiteral("the file became shorter while it was read");
        done += got;
    }
    return {};
}

// An open regular file. A small one is read whole at once (one system call instead of a
// handful) into a buffer each thread keeps, so that its load allocates and clears nothing;
// a large one by exact ranges, the last of which is kept for the reads inside it.
class FileSource final : public Source {
public:
    FileSource(int fd, qint64 size) : Source(size), fd_(fd)
    {
        if (size <= WholeFileBytes) {
            thread_local const std::unique_ptr<uchar[]> small(new uchar[WholeFileBytes]);
            data_ = small.get();
            fetch(0, size);
        }
    }
    ~FileSource() override { ::close(fd_); }
    const QString& error() const { return error_; }

    const uchar* read(qint64 off, qint64 len, QString& err) override
    {
        if (outside(off, len)) {
            err = QStringLiteral("read outside the file");
            return nullptr;
        }
        if (!holds(off, len) && !fetch(off, len)) {
            err = error_;
            return nullptr;
        }
        return data_ + (off - at_);
    }
    void prefetch(qint64 off, qint64 len) override
    {
        if (!outside(off, len) && !holds(off, len))
            fetch(off, len);
    }

private:
    bool holds(qint64 off, qint64 len) const { return off >= at_ && off + len <= at_ + held_; }
    bool fetch(qint64 off, qint64 len)
    {
        // A small file is held whole from the start, so only large files come here again.
        if (data_ == nullptr || data_ == own_.get()) {
            if (len > ownCapacity_) {
                own_.reset(new uchar[size_t(len)]);
                ownCapacity_ = len;
            }
            data_ = own_.get();
        }
        at_ = off;
        held_ = 0;
        error_ = readExactly(fd_, off, len, data_);
        if (!error_.isEmpty())
            return false;
        held_ = len;
        return true;
    }

    int fd_;
    uchar* data_ = nullptr;
    std::unique_ptr<uchar[]> own_;
    qint64 ownCapacity_ = 0;
    qint64 at_ = 0;
    qint64 held_ = 0;
    QString error_;
};

// What a frame's bytes are.
enum class Kind {
    IconBitmap,  // a DIB with colour rows, then AND-mask rows; its height counts both
    Png,         // a PNG stream
    BmpFile,     // a whole BMP file under an icon's name: file header, DIB, no mask
};

struct Entry {
    int number = 0;  // 1-based, as reasons name it; 0 for a whole image file
    // The directory's word on the frame; 0 where there is no directory.
    int listedWidth = 0;
    int listedHeight = 0;
    int listedDepth = 0;
    qint64 offset = 0;
    qint64 bytes = 0;
    QString problem;  // set once the frame is known to be unusable
    // From the frame's own header.
    Kind kind = Kind::IconBitmap;
    int width = 0;
    int height = 0;
    int depth = 0;
    int extent() const { return std::max(width, height); }
};

QString frameReason(const Entry& e, const QString& what)
{
    if (e.number == 0)
        return QStringLiteral("%1 image: %2").arg(e.kind == Kind::Png ? QStringLiteral("PNG") : QStringLiteral("BMP"), what);
    return QStringLiteral("frame %1: %2").arg(e.number).arg(what);
}

// The bit depth the directory claims: the bit count, else derived from the colour count.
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

// A PNG frame's size is one byte in the directory, with 0 meaning 256 or more; a frame more
// than twice or less than half the listed size is not the frame the directory describes.
// (For bitmap frames the header decides, as it does on the platform.)
bool sizeAgrees(int listed, int real)
{
    if (listed == 0 || (listed == 256 && real >= 256))
        return true;
    return real <= 2 * listed && listed <= 2 * real;
}

QString checkFrameSize(const Entry& e, qint64 w, qint64 h)
{
    if (w <= 0 || h <= 0)
        return frameReason(e, QStringLiteral("dimensions %1 x %2 make no sense").arg(w).arg(h));
    if (w > MaxFrameSide || h > MaxFrameSide)
        return frameReason(e, QStringLiteral("%1 x %2 pixels is too large for an icon (at most %3)")
                                  .arg(w).arg(h).arg(MaxFrameSide));
    return {};
}

// Reads a frame's header: its kind, size and depth. A frame whose header already rules it
// out gets its problem.
void readHead(Source& src, Entry& e)
{
    QString err;
    qint64 n = std::min<qint64>(e.bytes, HeadBytes);
    const uchar* p = src.read(e.offset, n, err);
    if (!p) {
        e.problem = err;
        return;
    }
    if (e.kind != Kind::BmpFile && isPng(p, n)) {
        e.kind = Kind::Png;
        if (n < PngHeadBytes) {
            // The stream's own chunks decide where a PNG frame ends, not the directory.
            n = std::min<qint64>(PngHeadBytes, src.size() - e.offset);
            if (n < PngHeadBytes || !(p = src.read(e.offset, n, err))) {
                e.problem = frameReason(e, QStringLiteral("PNG frame is truncated"));
                return;
            }
        }
        if (be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) {
            e.problem = frameReason(e, QStringLiteral("PNG frame has no image header"));
            return;
        }
        const qint64 w = be32(p + 16);
        const qint64 h = be32(p + 20);
        e.problem = checkFrameSize(e, w, h);
        if (e.problem.isEmpty() && (!sizeAgrees(e.listedWidth, int(w)) || !sizeAgrees(e.listedHeight, int(h))))
            e.problem = frameReason(e, QStringLiteral("its size %1 x %2 disagrees with the directory's %3 x %4")
                                           .arg(w).arg(h).arg(e.listedWidth).arg(e.listedHeight));
        if (!e.problem.isEmpty())
            return;
        e.width = int(w);
        e.height = int(h);
        const int bits = p[24];
        switch (p[25]) {  // colour type: grey, RGB, palette, grey+alpha, RGBA
        case 0: e.depth = bits; break;
        case 2: e.depth = bits * 3; break;
        case 3: e.depth = bits; break;
        case 4: e.depth = bits * 2; break;
        case 6: e.depth = bits * 4; break;
        default: e.depth = 0; break;
        }
        return;
    }
    if (e.kind == Kind::IconBitmap && n >= 4 && le32(p) == 12) {
        e.problem = frameReason(e, QStringLiteral("old-style bitmap headers are not supported"));
        return;
    }
    if (n < 4 || le32(p) < BitmapHeaderBytes || le32(p) > LargestBitmapHeader) {
        e.problem = frameReason(e, e.kind == Kind::BmpFile ? QStringLiteral("unknown bitmap header")
                                                           : QStringLiteral("neither a bitmap nor a PNG image"));
        return;
    }
    if (n < BitmapHeaderBytes) {
        e.problem = frameReason(e, QStringLiteral("bitmap header is truncated"));
        return;
    }
    const qint64 w = les32(p + 4);
    qint64 h = les32(p + 8);
    if (e.kind == Kind::IconBitmap) {
        // Colour rows and mask rows together, bottom-up.
        if (h <= 0 || h % 2 != 0) {
            e.problem = frameReason(e, QStringLiteral("bitmap height %1 makes no sense for an icon").arg(h));
            return;
        }
        h /= 2;
    } else if (h < 0) {
        h = -h;  // a BMP file's rows may run top-down
    }
    e.problem = checkFrameSize(e, w, h);
    if (!e.problem.isEmpty())
        return;
    e.width = int(w);
    e.height = int(h);
    e.depth = le16(p + 14);
}

// Where a frame stands for a cell of `target` device pixels; lower is better. The sharpest
// picture that fills the cell: the exact size; then a smaller frame that enlarges by a whole
// factor (the larger the frame, the better); then the nearest larger frame, scaled down;
// then the largest smaller one, scaled up. Within a size more colours come first, a square
// frame before one that is not, and then the directory's order.
struct Rank {
    int group;
    int size;
    int colours;
    int shape;
    int order;
    auto operator<=>(const Rank&) const = default;
};

Rank rankOf(const Entry& e, int index, int target)
{
    const int x = e.extent();
    int group = 3;
    int size = -x;
    if (x == target) {
        group = 0;
    } else if (x < target && target % x == 0) {
        group = 1;
    } else if (x > target) {
        group = 2;
        size = x;
    }
    return Rank{group, size, -e.depth, e.width == e.height ? 0 : 1, index};
}

// ---- PNG ---------------------------------------------------------------------------------

// Behind Qt's PNG decoder, libpng allocates a text chunk as long as its length field says,
// and inflates every compressed text chunk up to 8 MB and keeps them all. So every chunk
// must lie inside the stream, and the decoder gets only the chunks that make up the pixels:
// the critical ones and transparency.
bool keptChunk(const uchar* type) { return (type[0] & 0x20) == 0 || std::memcmp(type, "tRNS", 4) == 0; }

struct ChunkWalk {
    QString error;        // set when the stream is damaged
    bool short_ = false;  // the stream goes on past the bytes looked at
    qint64 end = 0;       // just past IEND
    qint64 keptBytes = 0;
};

ChunkWalk walkChunks(const Entry& e, const uchar* p, qint64 n)
{
    ChunkWalk w;
    qint64 at = 8;
    w.keptBytes = 8;
    for (;;) {
        if (n - at < 12) {
            w.short_ = true;
            w.error = frameReason(e, QStringLiteral("PNG frame is truncated"));
            return w;
        }
        const qint64 length = be32(p + at);
        if (length > n - at - 12) {
            w.short_ = true;
            w.error = frameReason(e, QStringLiteral("PNG frame is damaged: a chunk of %1 bytes runs past its end")
                                         .arg(length));
            return w;
        }
        const uchar* type = p + at + 4;
        if (keptChunk(type))
            w.keptBytes += length + 12;
        at += length + 12;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
    }
    w.end = at;
    return w;
}

// A buffer for each thread that keeps its memory up to `keep` bytes between uses.
class ScratchBuffer {
public:
    explicit ScratchBuffer(size_t keep) : keep_(keep) {}
    uchar* get(size_t n)
    {
        if (n > keep_) {
            big_.reset(new uchar[n]);
            return big_.get();
        }
        big_.reset();
        if (!kept_)
            kept_.reset(new uchar[keep_]);
        return kept_.get();
    }
    void release() { big_.reset(); }

private:
    size_t keep_;
    std::unique_ptr<uchar[]> kept_;
    std::unique_ptr<uchar[]> big_;
};

// The PNG filters, undone on one row of `n` bytes with `Bpp` bytes a pixel; `prior` is the
// row above as decoded (zeros above the first). The first pixel has no left neighbour.
template <int Bpp>
bool unfilterRow(int filter, const uchar* in, const uchar* prior, uchar* out, qint64 n)
{
    switch (filter) {
    case 0:
        std::memcpy(out, in, size_t(n));
        return true;
    case 1:
        std::memcpy(out, in, Bpp);
        for (qint64 i = Bpp; i < n; ++i)
            out[i] = uchar(in[i] + out[i - Bpp]);
        return true;
    case 2:
        for (qint64 i = 0; i < n; ++i)
            out[i] = uchar(in[i] + prior[i]);
        return true;
    case 3:
        for (qint64 i = 0; i < Bpp; ++i)
            out[i] = uchar(in[i] + (prior[i] >> 1));
        for (qint64 i = Bpp; i < n; ++i)
            out[i] = uchar(in[i] + ((out[i - Bpp] + prior[i]) >> 1));
        return true;
    case 4:
        for (qint64 i = 0; i < Bpp; ++i)
            out[i] = uchar(in[i] + prior[i]);
        for (qint64 i = Bpp; i < n; ++i) {
            const int a = out[i - Bpp], b = prior[i], c = prior[i - Bpp];
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            out[i] = uchar(in[i] + ((pa <= pb && pa <= pc) ? a : pb <= pc ? b : c));
        }
        return true;
    default:
        return false;
    }
}

bool crcAgrees(const uchar* chunk, qint64 length)
{
    return libdeflate_crc32(0, chunk + 4, size_t(length + 4)) == be32(chunk + 8 + length);
}

// The usual PNG frame, 8-bit RGB or RGBA and not interlaced, the fast way: its image data
// inflated by libdeflate (several times zlib's speed) and unfiltered straight into the
// image. `p` holds the whole stream up to `end`, just past IEND. Anything else, and
// anything odd about the stream, gives false, and Qt's decoder then decides as always.
bool decodePngFast(const uchar* p, qint64 end, const Entry& e, QImage& out)
{
    const uchar* ihdr = p + 16;
    if (ihdr[8] != 8 || (ihdr[9] != 2 && ihdr[9] != 6) || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] != 0)
        return false;
    const int bpp = ihdr[9] == 6 ? 4 : 3;
    // The chunks: CRCs of the critical ones right, the image data in one run, nothing the
    // fast way leaves out (transparency, unknown critical chunks).
    const uchar* firstData = nullptr;
    qint64 dataBytes = 0;
    int runs = 0;
    bool inRun = false;
    for (qint64 at = 8; at < end;) {
        const qint64 length = be32(p + at);
        const uchar* type = p + at + 4;
        const bool data = std::memcmp(type, "IDAT", 4) == 0;
        if ((type[0] & 0x20) == 0 && !crcAgrees(p + at, length))
            return false;
        if (data) {
            if (!inRun) {
                ++runs;
                firstData = p + at + 8;
            }
            dataBytes += length;
        } else if (std::memcmp(type, "IHDR", 4) == 0) {
            if (at != 8)
                return false;
        } else if ((type[0] & 0x20) != 0) {
            if (std::memcmp(type, "tRNS", 4) == 0)  // other ancillary chunks change no pixel
                return false;
        } else if (std::memcmp(type, "PLTE", 4) != 0 && std::memcmp(type, "IEND", 4) != 0) {
            return false;
        }
        inRun = data;
        at += length + 12;
    }
    if (runs != 1)
        return false;
    // One run of IDAT chunks: their data, joined when there are several.
    const uchar* z = firstData;
    QByteArray joined;
    if (dataBytes != be32(firstData - 8)) {
        joined.reserve(dataBytes);
        for (const uchar* c = firstData - 8; std::memcmp(c + 4, "IDAT", 4) == 0; c += be32(c) + 12)
            joined.append(reinterpret_cast<const char*>(c + 8), be32(c));
        z = reinterpret_cast<const uchar*>(joined.constData());
    }

    const qint64 rowBytes = qint64(e.width) * bpp;
    const qint64 raw = qint64(e.height) * (rowBytes + 1);
    thread_local ScratchBuffer scratch(256 * (1 + 256 * 4));
    thread_local const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater)
        return false;
    uchar* const rows = scratch.get(size_t(raw));
    size_t used = 0, made = 0;
    const bool inflated = libdeflate_zlib_decompress_ex(inflater.get(), z, size_t(dataBytes), rows, size_t(raw),
                                                        &used, &made) == LIBDEFLATE_SUCCESS
                          && made == size_t(raw) && used == size_t(dataBytes);
    QImage img;
    if (inflated)
        img = QImage(e.width, e.height, bpp == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    bool ok = inflated && !img.isNull();
    static constexpr uchar zeros[MaxFrameSide * 4] = {};
    uchar* const bits = ok ? img.bits() : nullptr;
    const qsizetype bytesPerLine = img.bytesPerLine();
    for (qint64 y = 0; ok && y < e.height; ++y) {
        const uchar* in = rows + y * (rowBytes + 1);
        const uchar* prior = y > 0 ? bits + (y - 1) * bytesPerLine : zeros;
        uchar* row = bits + y * bytesPerLine;
        ok = bpp == 4 ? unfilterRow<4>(in[0], in + 1, prior, row, rowBytes)
                      : unfilterRow<3>(in[0], in + 1, prior, row, rowBytes);
    }
    scratch.release();
    if (!ok)
        return false;
    img.convertTo(QImage::Format_ARGB32_Premultiplied);  // in place for RGBA
    out = std::move(img);
    return !out.isNull();
}

QString decodePng(Source& src, const Entry& e, QImage& out)
{
    QString err;
    const uchar* p = src.read(e.offset, e.bytes, err);
    if (!p)
        return err;
    ChunkWalk walk = walkChunks(e, p, e.bytes);
    // A directory that gives a few bytes too few: the stream's chunks say where it ends,
    // as far as the file and the frame limit allow.
    const qint64 room = std::min(src.size() - e.offset, MaxFrameBytes);
    if (walk.short_ && room > e.bytes) {
        if (!(p = src.read(e.offset, room, err)))
            return err;
        walk = walkChunks(e, p, room);
    }
    if (!walk.error.isEmpty())
        return walk.error;
    if (decodePngFast(p, walk.end, e, out))
        return {};

    QByteArray kept;
    if (walk.keptBytes != walk.end) {
        kept.reserve(walk.keptBytes);
        kept.append(reinterpret_cast<const char*>(p), 8);
        for (qint64 pos = 8; pos < walk.end;) {
            const qint64 chunk = qint64(be32(p + pos)) + 12;
            if (keptChunk(p + pos + 4))
                kept.append(reinterpret_cast<const char*>(p + pos), chunk);
            pos += chunk;
        }
    }
    QImage img;
    const bool decoded = kept.isNull() ? img.loadFromData(p, int(walk.end), "PNG") : img.loadFromData(kept, "PNG");
    if (!decoded || img.isNull())
        return frameReason(e, QStringLiteral("PNG frame does not decode"));
    if (img.width() != e.width || img.height() != e.height)
        return frameReason(e, QStringLiteral("PNG frame decodes to %1 x %2, not its header's %3 x %4")
                                  .arg(img.width()).arg(img.height()).arg(e.width).arg(e.height));
    out = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return out.isNull() ? frameReason(e, QStringLiteral("out of memory")) : QString();
}

// ---- bitmaps -----------------------------------------------------------------------------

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

// A DIB: a bitmap frame of an icon (colour rows, then its AND mask) or a BMP file's bitmap.
// readHead has checked the header's size, dimensions and kind.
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

// ---- the cell ----------------------------------------------------------------------------

// Copies `from` into `to` with its top-left corner at (x, y); both premultiplied ARGB32.
void blit(const QImage& from, QImage& to, int x, int y)
{
    for (int row = 0; row < from.height(); ++row)
        std::memcpy(to.scanLine(y + row) + x * 4, from.constScanLine(row), size_t(from.width()) * 4);
}

// The cell picture, filled by the frame's long side and centred on a transparent square:
// enlarged crisply when a whole factor fits exactly, smoothly scaled otherwise.
QImage placeInCell(const QImage& frame, int target)
{
    if (frame.width() == target && frame.height() == target)
        return frame;
    QImage cell(target, target, QImage::Format_ARGB32_Premultiplied);
    if (cell.isNull())
        return cell;
    cell.fill(0u);
    const int w = frame.width();
    const int h = frame.height();
    const int extent = std::max(w, h);
    if (extent == target) {
        blit(frame, cell, (target - w) / 2, (target - h) / 2);
        return cell;
    }
    if (extent < target && target % extent == 0) {
        const int k = target / extent;
        const int left = (target - w * k) / 2;
        const int top = (target - h * k) / 2;
        for (int y = 0; y < h * k; ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(frame.constScanLine(y / k));
            auto* dst = reinterpret_cast<QRgb*>(cell.scanLine(top + y)) + left;
            for (int x = 0; x < w * k; ++x)
                dst[x] = src[x / k];
        }
        return cell;
    }
    const int sw = std::max(1, int(std::lround(double(w) * target / extent)));
    const int sh = std::max(1, int(std::lround(double(h) * target / extent)));
    QImage scaled = frame.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull())
        return QImage();
    blit(scaled, cell, (target - sw) / 2, (target - sh) / 2);
    return cell;
}

// ---- what a file that is no icon looks like ----------------------------------------------

// Whether the bytes read as text: UTF-8 without control characters other than white space.
// `cut`: the bytes are the start of something longer, so a character may be cut at the end.
bool looksLikeText(const uchar* p, qint64 n, bool cut)
{
    for (qint64 i = 0; i < n;) {
        const uchar c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
                return false;
            if (c == 0x7f)
                return false;
            ++i;
            continue;
        }
        const int more = (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
        if (more < 0 || c == 0xc0 || c == 0xc1 || c > 0xf4)
            return false;
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n)
                return cut;
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
        }
        i += more + 1;
    }
    return n > 0;
}

// Names the kind of file that is not an icon, when it is recognisable; empty otherwise.
QString otherFormat(const uchar* p, qint64 n, bool cut)
{
    auto starts = [&](const char* magic, qint64 at = 0) {
        const qint64 len = qint64(std::strlen(magic));
        return n >= at + len && std::memcmp(p + at, magic, size_t(len)) == 0;
    };
    if (starts("GIF87a") || starts("GIF89a"))
        return QStringLiteral("not an icon: a GIF image");
    if (starts("\xff\xd8\xff"))
        return QStringLiteral("not an icon: a JPEG image");
    if (starts("RIFF") && starts("WEBP", 8))
        return QStringLiteral("not an icon: a WebP image");
    if (starts("RIFF") && starts("ACON", 8))
        return QStringLiteral("not an icon: an animated cursor");
    if (starts("%PDF-"))
        return QStringLiteral("not an icon: a PDF document");
    if (starts("\x1f\x8b"))
        return QStringLiteral("not an icon: gzip-compressed data");
    if (starts("PK\x03\x04"))
        return QStringLiteral("not an icon: a ZIP archive");
    if (starts("\x7f" "ELF"))
        return QStringLiteral("not an icon: a program");
    if (looksLikeText(p, n, cut))
        return QStringLiteral("not an icon: looks like text");
    return {};
}

QString notAnIcon(Source& src, const QString& otherwise)
{
    QString err;
    const qint64 n = std::min(src.size(), SniffBytes);
    const uchar* p = src.read(0, n, err);
    if (!p)
        return err;
    const QString other = otherFormat(p, n, n < src.size());
    return other.isEmpty() ? otherwise : other;
}

// ---- the file ----------------------------------------------------------------------------

// The frames a file holds: the entries of an icon or cursor directory, or a whole PNG or
// BMP image as its one frame. Returns the reason when the file is none of these.
// `bmpPixelsAt` is where a BMP file's pixels start, counted from its bitmap header.
QString listFrames(Source& src, std::vector<Entry>& entries, qint64& bmpPixelsAt)
{
    const qint64 size = src.size();
    QString err;
    const qint64 headN = std::min(size, HeaderBytes);
    const uchar* p = src.read(0, headN, err);
    if (!p)
        return err;
    const quint16 reserved = headN >= 2 ? le16(p) : 0;
    if (headN < HeaderBytes || reserved != 0) {
        // A favicon is often a PNG or BMP file under an icon's name; the platform shows it.
        const qint64 n = std::min<qint64>(size, BmpFileHeaderBytes);
        if (!(p = src.read(0, n, err)))
            return err;
        Entry whole;
        if (isPng(p, n)) {
            whole.kind = Kind::Png;
            whole.bytes = size;
        } else if (n == BmpFileHeaderBytes && p[0] == 'B' && p[1] == 'M') {
            whole.kind = Kind::BmpFile;
            whole.offset = BmpFileHeaderBytes;
            whole.bytes = size - BmpFileHeaderBytes;
            bmpPixelsAt = qint64(le32(p + 10)) - BmpFileHeaderBytes;
        } else {
            return notAnIcon(src, headN < HeaderBytes
                                      ? QStringLiteral("truncated: %1 bytes is too short for an icon").arg(size)
                                      : QStringLiteral("not an icon file"));
        }
        if (whole.bytes > MaxFrameBytes)
            whole.problem = frameReason(whole, QStringLiteral("%1 bytes is too large for an icon").arg(size));
        entries.push_back(whole);
        return {};
    }
    const quint16 type = le16(p + 2);
    const int count = le16(p + 4);
    if (type != 1 && type != 2)  // an icon; a cursor shows like one
        return notAnIcon(src, QStringLiteral("not an icon file (type %1)").arg(type));
    if (count == 0)
        return QStringLiteral("the icon has no frames");
    if (count > MaxFrames)
        return QStringLiteral("absurd frame count %1").arg(count);
    const qint64 directoryEnd = HeaderBytes + EntryBytes * count;
    if (directoryEnd > size)
        return QStringLiteral("truncated: a directory of %1 frames needs %2 bytes, the file has %3")
            .arg(count).arg(directoryEnd).arg(size);

    if (!(p = src.read(HeaderBytes, EntryBytes * count, err)))
        return err;
    entries.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const uchar* d = p + EntryBytes * i;
        Entry& e = entries[size_t(i)];
        e.number = i + 1;
        e.listedWidth = d[0] ? d[0] : 256;
        e.listedHeight = d[1] ? d[1] : 256;
        // A cursor's entry holds its hot spot where an icon's holds planes and bit count.
        e.listedDepth = listedDepth(type == 1 ? le16(d + 6) : 0, d[2]);
        e.bytes = le32(d + 8);
        e.offset = le32(d + 12);
        // Both fields are 32-bit, so the 64-bit sums below cannot overflow.
        if (e.bytes == 0)
            e.problem = frameReason(e, QStringLiteral("has no data"));
        else if (e.bytes > MaxFrameBytes)
            e.problem = frameReason(e, QStringLiteral("%1 bytes is too large for an icon frame").arg(e.bytes));
        else if (e.offset < directoryEnd)
            e.problem = frameReason(e, QStringLiteral("overlaps the icon directory"));
        else if (e.offset + e.bytes > size)
            e.problem = frameReason(e, QStringLiteral("lies outside the file (%1 bytes at %2, the file has %3)")
                                           .arg(e.bytes).arg(e.offset).arg(size));
    }
    return {};
}

// The heads of the frames usually lie close together; fetch them with one read.
void prefetchHeads(Source& src, const std::vector<Entry>& entries)
{
    qint64 lo = src.size();
    qint64 hi = 0;
    for (const Entry& e : entries)
        if (e.problem.isEmpty()) {
            lo = std::min(lo, e.offset);
            hi = std::max(hi, e.offset + std::min(e.bytes, HeadBytes));
        }
    if (hi > lo && hi - lo <= WholeFileBytes)
        src.prefetch(lo, hi - lo);
}

QList<FrameInfo> inventory(const std::vector<Entry>& entries, int chosen)
{
    QList<FrameInfo> frames;
    frames.reserve(qsizetype(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const bool known = e.width > 0;
        frames.append(FrameInfo{known ? e.width : e.listedWidth, known ? e.height : e.listedHeight,
                                e.depth > 0 ? e.depth : e.listedDepth, known && e.kind == Kind::Png,
                                int(i) == chosen, e.problem});
    }
    return frames;
}

Decoded decode(Source& src, int cellSize, qreal dpr)
{
    if (cellSize < 1 || !std::isfinite(dpr) || dpr <= 0 || cellSize * dpr > MaxCellPixels)
        return fail(QStringLiteral("invalid cell size %1 at device pixel ratio %2").arg(cellSize).arg(dpr));
    const int target = std::max(1, int(std::lround(cellSize * dpr)));
    if (src.size() == 0)
        return fail(QStringLiteral("the file is empty"));

    std::vector<Entry> entries;
    qint64 bmpPixelsAt = 0;
    if (QString why = listFrames(src, entries, bmpPixelsAt); !why.isEmpty())
        return fail(why);
    prefetchHeads(src, entries);
    for (Entry& e : entries)
        if (e.problem.isEmpty())
            readHead(src, e);

    std::vector<int> order;
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[size_t(i)].problem.isEmpty())
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return rankOf(entries[size_t(a)], a, target) < rankOf(entries[size_t(b)], b, target);
    });

    // The best frame that decodes; a damaged one gives way to the next.
    QImage frame;
    int chosen = -1;
    QString firstFailure;
    for (int i : order) {
        Entry& e = entries[size_t(i)];
        e.problem = e.kind == Kind::Png ? decodePng(src, e, frame) : decodeBitmap(src, e, bmpPixelsAt, frame);
        if (e.problem.isEmpty()) {
            chosen = i;
            break;
        }
        if (firstFailure.isEmpty())
            firstFailure = e.problem;
    }
    if (chosen < 0) {
        if (firstFailure.isEmpty())  // no frame got as far as decoding: the first one's reason
            firstFailure = entries.front().problem;
        return fail(firstFailure, inventory(entries, -1));
    }
    QImage cell = placeInCell(frame, target);
    if (cell.isNull())
        return fail(QStringLiteral("out of memory"), inventory(entries, -1));
    cell.setDevicePixelRatio(dpr);
    return Decoded{std::move(cell), QString(), inventory(entries, chosen)};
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
    if (!src.error().isEmpty())
        return fail(src.error());
    return decode(src, cellSize, dpr);
}

Decoded decodeIcon(const uchar* data, qsizetype size, int cellSize, qreal dpr)
{
    if (size < 0 || (size > 0 && !data))
        return fail(QStringLiteral("no data"));
    MemorySource src(data, size);
    return decode(src, cellSize, dpr);
}

QString describeFrames(const QList<FrameInfo>& frames)
{
    QStringList parts;
    for (const FrameInfo& f : frames) {
        QString s = QStringLiteral("%1×%2").arg(f.width).arg(f.height);
        if (f.png)
            s += QStringLiteral(" PNG");
        else if (f.depth > 0)
            s += QStringLiteral(" %1-bit").arg(f.depth);
        if (!f.problem.isEmpty())
            s += QStringLiteral(" (unreadable)");
        parts << s;
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace rt::ico
