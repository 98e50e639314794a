// What a 256 x 256 PNG frame costs to decode, and how much of it is inflate: the reader's
// decoder today (Qt's PNG reader over libpng and zlib) against libspng's whole decode, and
// the inflate of the frame's image data alone with zlib and with libdeflate.
// Built only when libspng and libdeflate are installed (libspng-dev, libdeflate-dev).
#include "IcoWriter.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <libdeflate.h>
#include <spng.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Two kinds of 256 px frames: a drawn icon (large flat areas, compresses well) and a
// photograph-like one (every pixel different, compresses badly).
QImage drawnIcon()
{
    QImage img(256, 256, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and the corners outside the disc are never painted,
    // so this fill is what makes them transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 256, 256);
    g.setColorAt(0, QColor(40, 120, 230));
    g.setColorAt(1, QColor(230, 60, 40));
    p.setBrush(g);
    p.setPen(QPen(Qt::black, 8));
    // The pen is centred on the outline: with width 8 the disc covers 16 to 240, inside the 256 px
    // frame.
    p.drawEllipse(QRectF(20, 20, 216, 216));
    p.setBrush(QColor(255, 255, 255, 180));
    p.drawRect(QRectF(77, 77, 102, 51));
    return img;
}

QImage noisy()
{
    QImage img(256, 256, QImage::Format_ARGB32);
    quint32 s = 7;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // A linear congruential step that wraps modulo 2^32. The fixed start value gives the
            // same picture in every run, so timings stay comparable. Blue takes bits 24 to 29 (0
            // to 63), while red and green are plain ramps of x and y.
            s = s * 1664525u + 1013904223u;
            img.setPixel(x, y, qRgba(x, y, int(s >> 24) & 0x3f, 255));
        }
    return img;
}

std::map<std::string, QByteArray> pngs;

const QByteArray& input(const char* name)
{
    // Both frames are encoded on the first call. Callers fetch their input before the timed loop,
    // so encoding is not measured, and the returned references stay valid because the map is not
    // changed afterwards.
    if (pngs.empty()) {
        pngs["drawn"] = icowriter::pngFrame(drawnIcon());
        pngs["noisy"] = icowriter::pngFrame(noisy());
    }
    return pngs.at(name);
}

// The zlib stream of a PNG: its IDAT chunks' data, joined.
QByteArray idat(const QByteArray& png)
{
    QByteArray z;
    // Starts after the 8-byte signature. A chunk is 4 bytes of big-endian length, 4 of type, the
    // data and a 4-byte CRC, so 12 bytes besides its data: a 13-byte IHDR at 8 puts the next chunk
    // at 33.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto* p = reinterpret_cast<const uchar*>(png.constData() + at);
        const qsizetype len = qsizetype((quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]);
        if (std::memcmp(p + 4, "IDAT", 4) == 0)
            z.append(png.constData() + at + 8, len);
        at += len + 12;
    }
    return z;
}

// That is 256 * 1025 = 262,400 bytes, which holds for 8-bit RGBA without interlacing.
constexpr size_t Inflated = 256 * (1 + 256 * 4);  // filter byte and RGBA per row

void QtDecoder(benchmark::State& state, const char* name)
{
    const QByteArray& png = input(name);
    for (auto _ : state) {
        QImage img;
        img.loadFromData(png, "PNG");
        // Inside the loop, so the conversion counts towards this decoder's time.
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["png_bytes"] = double(png.size());
}

void Spng(benchmark::State& state, const char* name)
{
    const QByteArray& png = input(name);
    // Only 262,144 bytes: the whole decode undoes the row filters, so no filter bytes are left in
    // the output.
    std::vector<uchar> out(256 * 256 * 4);
    for (auto _ : state) {
        // A context serves one image, so each round makes a new one and its set-up is part of the
        // time.
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, png.constData(), size_t(png.size()));
        if (spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
            spng_ctx_free(ctx);
            state.SkipWithError("libspng failed");
            break;
        }
        spng_ctx_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
}

void ZlibInflate(benchmark::State& state, const char* name)
{
    const QByteArray z = idat(input(name));
    std::vector<uchar> out(Inflated);
    for (auto _ : state) {
        // Capacity going in, bytes written coming out, so it is set again each round.
        uLongf n = uLongf(out.size());
        if (uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(z.constData()), uLong(z.size())) != Z_OK) {
            state.SkipWithError("zlib failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void LibdeflateInflate(benchmark::State& state, const char* name)
{
    const QByteArray z = idat(input(name));
    std::vector<uchar> out(Inflated);
    // Allocated once and reused, so its allocation is not timed, whereas zlib's uncompress sets up
    // its state within every call.
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        size_t n = 0;
        if (libdeflate_zlib_decompress(d, z.constData(), size_t(z.size()), out.data(), out.size(), &n)
            != LIBDEFLATE_SUCCESS) {
            state.SkipWithError("libdeflate failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_decompressor(d);
}

BENCHMARK_CAPTURE(QtDecoder, drawn, "drawn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Spng, drawn, "drawn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ZlibInflate, drawn, "drawn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LibdeflateInflate, drawn, "drawn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(QtDecoder, noisy, "noisy")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Spng, noisy, "noisy")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ZlibInflate, noisy, "noisy")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LibdeflateInflate, noisy, "noisy")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the application object, which picks its platform plugin when constructed; a
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
