#include "ico/IconReaderInternal.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QByteArray>
#include <QImageReader>

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <libdeflate.h>

// PNG frames: the chunks checked and walked, the usual kind inflated by libdeflate straight
// into the image, everything else through Qt's PNG decoder.
namespace rt::ico::detail {
namespace {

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
            w.error = frameReason(e, QCoreApplication::translate("IconReader", "PNG frame is truncated"));
            return w;
        }
        const qint64 length = be32(p + at);
        if (length > n - at - 12) {
            w.short_ = true;
            w.error = frameReason(e, QCoreApplication::translate("IconReader", "PNG frame is damaged: a chunk of %1 bytes runs past its end")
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
// Up adds whole vectors; Sub, Average and Paeth depend on the pixel to the left, so they
// go a pixel at a time with its channels side by side in one register.
#if defined(__SSE2__)
template <int Bpp>
__m128i loadPixel(const uchar* p)
{
    int v = 0;
    std::memcpy(&v, p, Bpp);
    return _mm_cvtsi32_si128(v);
}

template <int Bpp>
void storePixel(uchar* p, __m128i v)
{
    const int x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, Bpp);
}

inline __m128i select16(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

template <int Bpp>
bool unfilterRow(int filter, const uchar* in, const uchar* prior, uchar* out, qint64 n)
{
    const __m128i zero = _mm_setzero_si128();
    switch (filter) {
    case 0:
        std::memcpy(out, in, size_t(n));
        return true;
    case 1: {
        __m128i a = zero;
        qint64 i = 0;
        if constexpr (Bpp == 4) {
            // Four pixels at a time: their running sum within the vector (two shifted adds),
            // plus the last pixel before them in every lane.
            for (; i + 16 <= n; i += 16) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
                v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
                v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
                v = _mm_add_epi8(v, a);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
                a = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3));
            }
        }
        for (; i < n; i += Bpp) {
            a = _mm_add_epi8(loadPixel<Bpp>(in + i), a);
            storePixel<Bpp>(out + i, a);
        }
        return true;
    }
    case 2: {
        qint64 i = 0;
        for (; i + 16 <= n; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i))));
        for (; i < n; ++i)
            out[i] = uchar(in[i] + prior[i]);
        return true;
    }
    case 3: {
        // The rounded-down mean of a and b is ~avg(~a, ~b), avg rounding up. With the left
        // pixel kept inverted (na = ~a), the next one is x + ~avg(na, ~b), whose inverse is
        // avg(na, ~b) - x: two instructions from one pixel to the next.
        const __m128i ones = _mm_set1_epi8(-1);
        __m128i na = ones;
        for (qint64 i = 0; i < n; i += Bpp) {
            const __m128i nb = _mm_xor_si128(loadPixel<Bpp>(prior + i), ones);
            na = _mm_sub_epi8(_mm_avg_epu8(na, nb), loadPixel<Bpp>(in + i));
            storePixel<Bpp>(out + i, _mm_xor_si128(na, ones));
        }
        return true;
    }
    case 4: {
        // In 16-bit lanes: p = a + b - c, so |p - a| = |b - c|, |p - b| = |a - c| and
        // |p - c| = |(b - c) + (a - c)|; ties go to a, then b.
        __m128i a = zero, c = zero;
        for (qint64 i = 0; i < n; i += Bpp) {
            const __m128i b = _mm_unpacklo_epi8(loadPixel<Bpp>(prior + i), zero);
            const __m128i toA = _mm_sub_epi16(b, c), toB = _mm_sub_epi16(a, c);
            const __m128i pa = abs16(toA), pb = abs16(toB), pc = abs16(_mm_add_epi16(toA, toB));
            const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
            const __m128i nearest =
                select16(_mm_cmpeq_epi16(smallest, pa), a, select16(_mm_cmpeq_epi16(smallest, pb), b, c));
            const __m128i d = _mm_add_epi8(loadPixel<Bpp>(in + i), _mm_packus_epi16(nearest, zero));
            storePixel<Bpp>(out + i, d);
            a = _mm_unpacklo_epi8(d, zero);
            c = b;
        }
        return true;
    }
    default:
        return false;
    }
}
#else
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
#endif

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

} // namespace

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
    // Qt's PNG decoder itself: a reader told the format and not to guess it asks no
    // image-format plug-in (loading them all) whether it reads PNG.
    if (kept.isNull())
        kept = QByteArray::fromRawData(reinterpret_cast<const char*>(p), qsizetype(walk.end));
    QBuffer buffer(&kept);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage img = reader.read();
    if (img.isNull())
        return frameReason(e, QCoreApplication::translate("IconReader", "PNG frame does not decode"));
    if (img.width() != e.width || img.height() != e.height)
        return frameReason(e, QCoreApplication::translate("IconReader", "PNG frame decodes to %1 x %2, not its header's %3 x %4")
                                  .arg(img.width()).arg(img.height()).arg(e.width).arg(e.height));
    out = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return out.isNull() ? frameReason(e, QCoreApplication::translate("IconReader", "out of memory")) : QString();
}

} // namespace rt::ico::detail
