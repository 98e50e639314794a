// The desktop thumbnailer, run as file managers run it: `zintara-thumbnailer -s SIZE INPUT
// OUTPUT` with no display and nothing else in its environment. Each icon is made in the
// test; each thumbnail is read back and checked for its size and its pixels. Also its key file.
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include "ScratchDir.h"
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- icons, made here ---------------------------------------------------------------------

void putLe16(QByteArray& b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}
void putLe32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Every pixel opaque and different from its neighbours, so that any other frame, a flip or
// a shift shows.
QImage noise(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_ARGB32);
    quint32 s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            img.setPixel(x, y, 0xff000000u | (s >> 8));
        }
    return img;
}

QByteArray pngOf(const QImage& img)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// A bitmap frame (DIB) as an icon holds it: header, BITFIELDS masks after a 40-byte header,
// colour rows bottom-up, AND mask (all clear: alpha or the colours decide).
QByteArray dib(int w, int h, int bpp, quint32 compression, const std::vector<quint32>& masks,
               const std::function<quint32(int x, int y)>& pixel)
{
    QByteArray b(40, 0);
    putLe32(b, 0, 40);
    putLe32(b, 4, quint32(w));
    putLe32(b, 8, quint32(2 * h));
    putLe16(b, 12, 1);
    putLe16(b, 14, quint16(bpp));
    putLe32(b, 16, compression);
    for (quint32 m : masks) {
        QByteArray v(4, 0);
        putLe32(v, 0, m);
        b += v;
    }
    const int stride = (w * bpp + 31) / 32 * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, 0);
        for (int x = 0; x < w; ++x) {
            if (bpp == 16)
                putLe16(row, 2 * x, quint16(pixel(x, y)));
            else
                putLe32(row, 4 * x, pixel(x, y));
        }
        b += row;
    }
    b += QByteArray(qsizetype((w + 31) / 32 * 4) * h, '\0');
    return b;
}

// A 32-bit frame with alpha of `img`.
QByteArray bmp32(const QImage& img)
{
    return dib(img.width(), img.height(), 32, 0, {}, [&](int x, int y) { return quint32(img.pixel(x, y)); });
}

struct Entry {
    QByteArray data;
    int w;
    int h;
    int bits;
};
// An icon (type 1) or a cursor (type 2) of the frames in this order.
QByteArray iconOf(const std::vector<Entry>& frames, quint16 type = 1)
{
    QByteArray b(6 + 16 * qsizetype(frames.size()), 0);
    putLe16(b, 2, type);
    putLe16(b, 4, quint16(frames.size()));
    quint32 offset = quint32(b.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const qsizetype at = 6 + 16 * qsizetype(i);
        b[at] = char(frames[i].w & 0xff);
        b[at + 1] = char(frames[i].h & 0xff);
        putLe16(b, at + 4, type == 1 ? 1 : 7);   // planes, or the hot spot's x
        putLe16(b, at + 6, type == 1 ? quint16(frames[i].bits) : 9);
        putLe32(b, at + 8, quint32(frames[i].data.size()));
        putLe32(b, at + 12, offset);
        offset += quint32(frames[i].data.size());
    }
    for (const Entry& f : frames)
        b += f.data;
    return b;
}

const QColor C16(200, 30, 10), C32(10, 40, 220), C48(30, 210, 90);

// ---- the program ----------------------------------------------------------------------------

struct ProgramRun {
    int status = -1;
    QByteArray err;
    qint64 ms = 0;
};

// The thumbnailer with an empty environment: no display, no home, no configuration.
ProgramRun thumbnail(const QStringList& arguments, const QString& workDir = QDir::tempPath())
{
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment());
    p.setWorkingDirectory(workDir);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(ZINTARA_BIN_DIR "/zintara-thumbnailer"), arguments);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError(), t.elapsed()};
}

class Thumbnailer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return f.fileName();
    }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden); }

    // The thumbnail of `icon` at `size`, read back; fails the test when none is written.
    std::optional<QImage> thumbnailOf(const QByteArray& icon, int size, const QString& output = "out.png")
    {
        const QString in = write("in.ico", icon);
        const QString out = dir.filePath(output);
        QFile::remove(out);
        const ProgramRun r = thumbnail({"-s", QString::number(size), in, out});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, QByteArray());
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no thumbnail written";
            return std::nullopt;
        }
        const QByteArray png = f.readAll();
        // A PNG with an alpha channel (colour type 6, RGBA), whatever the output's name.
        EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_EQ(png.size() > 25 ? int(uchar(png[25])) : -1, 6);
        QImage img;
        EXPECT_TRUE(img.loadFromData(png, "PNG"));
        // Nothing but the input and the thumbnail is left: no temporary file.
        EXPECT_EQ(entries(), (QStringList{"in.ico", output}));
        return img.convertToFormat(QImage::Format_ARGB32);
    }

    ScratchDir dir;
};

// Pixels that differ between two pictures of the same size, colour and alpha.
int differing(const QImage& got, const QImage& want, int tolerance = 0)
{
    if (got.size() != want.size())
        return -1;
    const QImage a = got.convertToFormat(QImage::Format_ARGB32), b = want.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                 || std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance;
        }
    return n;
}

// What the thumbnailer makes of a frame larger than the size: scaled smoothly to fit.
QImage scaledDown(const QImage& frame, int size)
{
    return frame.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

TEST_F(Thumbnailer, APngFrameAfterTheBitmapsIsTheThumbnailOfItsSize)
{
    // 16, 32, 48 bitmaps, then a 256 PNG, the way modern icons are written.
    const QImage big = noise(256, 256, 256);
    const QByteArray icon = iconOf({{bmp32(solid(16, 16, C16)), 16, 16, 32}, {bmp32(solid(32, 32, C32)), 32, 32, 32},
                                    {bmp32(solid(48, 48, C48)), 48, 48, 32}, {pngOf(big), 0, 0, 32}});
    struct Case {
        int size;
        QImage want;
    };
    const Case cases[] = {
        {256, big},                   // the PNG frame, exactly
        {128, scaledDown(big, 128)},  // the PNG frame halved
        {64, scaledDown(big, 64)},    // the nearest larger frame, not the 32 doubled
        {48, solid(48, 48, C48)},     // exact
        {40, scaledDown(solid(48, 48, C48), 40)},
        {32, solid(32, 32, C32)},
        {16, solid(16, 16, C16)},
        {8, scaledDown(solid(16, 16, C16), 8)},
        {512, big},  // nothing larger: the largest, never enlarged
        {1024, big},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        const std::optional<QImage> t = thumbnailOf(icon, k.size);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->size(), k.want.size());
        EXPECT_EQ(differing(*t, k.want), 0);
    }
}

TEST_F(Thumbnailer, IconsWrittenByAnotherToolToo)
{
    // icotool writes the PNG frame after the bitmaps, as the icons of installers have it.
    const QString frames[] = {dir.filePath("f16.png"), dir.filePath("f48.png"), dir.filePath("f256.png")};
    const QImage big = noise(256, 256, 7);
    ASSERT_TRUE(solid(16, 16, C16).save(frames[0]));
    ASSERT_TRUE(solid(48, 48, C48).save(frames[1]));
    ASSERT_TRUE(big.save(frames[2]));
    QProcess tool;
    tool.start("icotool", {"-c", "-o", dir.filePath("tool.ico"), frames[0], frames[1], "--raw=" + frames[2]});
    ASSERT_TRUE(tool.waitForFinished(30000)) << "icotool (icoutils) must be installed";
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QFile f(dir.filePath("tool.ico"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray icon = f.readAll();
    f.close();
    for (const QString& p : frames)
        QFile::remove(p);
    QFile::remove(dir.filePath("tool.ico"));
    std::optional<QImage> t = thumbnailOf(icon, 256);
    ASSERT_TRUE(t);
    EXPECT_EQ(differing(*t, big), 0);
    t = thumbnailOf(icon, 128);
    ASSERT_TRUE(t);
    EXPECT_EQ(differing(*t, scaledDown(big, 128)), 0);
}

TEST_F(Thumbnailer, APngOnlyIconKeepsItsAlpha)
{
    // A disc of half-transparent colour on a clear square: alpha, exactly, at its own size.
    QImage disc(256, 256, QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int dx = x - 128, dy = y - 128;
            disc.setPixel(x, y, dx * dx + dy * dy < 100 * 100 ? qRgba(x, y, 255 - x, 64 + (x + y) % 192) : 0u);
        }
    const QByteArray icon = iconOf({{pngOf(disc), 0, 0, 32}});
    std::optional<QImage> t = thumbnailOf(icon, 256);
    ASSERT_TRUE(t);
    // Exactly, but for the rounding of colours under partial alpha that premultiplying makes.
    EXPECT_EQ(differing(*t, disc.convertToFormat(QImage::Format_ARGB32_Premultiplied)), 0);
    EXPECT_EQ(differing(*t, disc, 2), 0);
    QFile::remove(dir.filePath("out.png"));
    // Scaled down, the corners stay clear and the middle keeps its partial alpha.
    t = thumbnailOf(icon, 128, "out-without-suffix");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), QSize(128, 128));
    EXPECT_EQ(differing(*t, scaledDown(disc, 128), 1), 0);
    EXPECT_EQ(qAlpha(t->pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(t->pixel(64, 64)), 0);
    EXPECT_LT(qAlpha(t->pixel(64, 64)), 255);
}

TEST_F(Thumbnailer, SixteenBitAndBitfieldsFrames)
{
    // 8 x 8 frames whose pixel (x, y) has its own colour, each stored its own way.
    auto want = [](int x, int y) { return QColor(x * 32 + 16, y * 32 + 8, 255 - x * 16 - y * 8); };
    auto five = [](int c) { return (c << 3) | (c >> 2); };
    auto six = [](int c) { return (c << 2) | (c >> 4); };
    struct Case {
        const char* name;
        int bpp;
        quint32 compression;
        std::vector<quint32> masks;
        std::function<quint32(QColor)> store;
        std::function<QColor(QColor)> seen;  // the colour after the format's rounding
    };
    const Case cases[] = {
        {"16-bit 5-5-5", 16, 0, {}, [](QColor c) { return quint32((c.red() >> 3) << 10 | (c.green() >> 3) << 5 | c.blue() >> 3); },
         [&](QColor c) { return QColor(five(c.red() >> 3), five(c.green() >> 3), five(c.blue() >> 3)); }},
        {"BITFIELDS 5-6-5", 16, 3, {0xf800, 0x07e0, 0x001f}, [](QColor c) { return quint32((c.red() >> 3) << 11 | (c.green() >> 2) << 5 | c.blue() >> 3); },
         [&](QColor c) { return QColor(five(c.red() >> 3), six(c.green() >> 2), five(c.blue() >> 3)); }},
        {"BITFIELDS 32-bit, red in the low byte", 32, 3, {0xff, 0xff00, 0xff0000},
         [](QColor c) { return quint32(0xff000000u | c.blue() << 16 | c.green() << 8 | c.red()); }, [](QColor c) { return c; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QByteArray frame = dib(8, 8, k.bpp, k.compression, k.masks, [&](int x, int y) { return k.store(want(x, y)); });
        const std::optional<QImage> t = thumbnailOf(iconOf({{frame, 8, 8, k.bpp}}), 128);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->size(), QSize(8, 8));  // never enlarged
        int wrong = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                wrong += t->pixelColor(x, y) != k.seen(want(x, y));
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Thumbnailer, CursorsAndFramesThatAreNotSquare)
{
    const QImage arrow = noise(32, 32, 3);
    std::optional<QImage> t = thumbnailOf(iconOf({{bmp32(arrow), 32, 32, 32}}, 2), 128);
    ASSERT_TRUE(t);
    EXPECT_EQ(differing(*t, arrow), 0);
    // A wide frame keeps its shape: its long side fits the size.
    const QImage wide = noise(64, 32, 4);
    t = thumbnailOf(iconOf({{bmp32(wide), 64, 32, 32}}), 32);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), QSize(32, 16));
    EXPECT_EQ(differing(*t, scaledDown(wide, 32)), 0);
    t = thumbnailOf(iconOf({{bmp32(wide), 64, 32, 32}}), 256);
    ASSERT_TRUE(t);
    EXPECT_EQ(differing(*t, wide), 0);
}

TEST_F(Thumbnailer, RegressionInputsAreShownOrRefusedAsTheReaderDecides)
{
    const QDir fixtures(QStringLiteral(ZINTARA_FIXTURE_DIR "/ico-regress"));
    const QStringList names = fixtures.entryList({"*.ico"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString out = dir.filePath(name + ".png");
        const ProgramRun r = thumbnail({"-s", "256", fixtures.filePath(name), out});
        const bool ok = name.endsWith(".ok.ico");
        EXPECT_EQ(r.status, ok ? 0 : 1) << r.err.toStdString();
        EXPECT_EQ(QFile::exists(out), ok);
        if (ok) {
            QImage img(out, "PNG");
            EXPECT_FALSE(img.isNull());
            EXPECT_LE(std::max(img.width(), img.height()), 256);
        }
    }
}

TEST_F(Thumbnailer, AFileItCannotShowGetsNoThumbnailAndTheReason)
{
    const QByteArray good = iconOf({{bmp32(solid(32, 32, C32)), 32, 32, 32}});
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.ico")).constData(), 0644), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ico"));
    struct Case {
        const char* name;
        QString input;
        const char* reason;
    };
    const Case cases[] = {
        {"a damaged copy", write("cut.ico", good.left(good.size() - 100)), "outside the file"},
        {"not an icon", write("text.ico", "This is not an icon.\n"), "text"},
        {"empty", write("empty.ico", QByteArray()), "empty"},
        {"missing", dir.filePath("gone.ico"), "does not exist"},
        {"a FIFO, never opened", dir.filePath("fifo.ico"), "a FIFO"},
        {"a directory", dir.filePath("folder.ico"), "a directory"},
        {"a device", "/dev/zero", "a device"},
    };
    // An earlier thumbnail at the output stays as it was.
    const QString out = dir.filePath("out.png");
    const QByteArray before = "an earlier thumbnail";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        write("out.png", before);
        const QStringList files = entries();
        const ProgramRun r = thumbnail({"-s", "128", k.input, out});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(k.reason)) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("zintara-thumbnailer: ")) << r.err.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        EXPECT_EQ(entries(), files);  // no temporary file left beside it
        QFile::remove(out);
        EXPECT_FALSE(thumbnail({"-s", "128", k.input, out}).status == 0);
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(Thumbnailer, AnOutputThatCannotBeWrittenIsAFailureThatLeavesNothing)
{
    const QString in = write("in.ico", iconOf({{bmp32(solid(32, 32, C32)), 32, 32, 32}}));
    const ProgramRun r = thumbnail({"-s", "64", in, dir.filePath("no/such/dir/out.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_EQ(entries(), QStringList{"in.ico"});
    // Over a directory of that name, nothing is put in place either.
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken/inside"));
    EXPECT_EQ(thumbnail({"-s", "64", in, dir.filePath("taken")}).status, 1);
    EXPECT_EQ(entries(), QStringList{"in.ico"});
    EXPECT_TRUE(QFileInfo(dir.filePath("taken/inside")).isDir());
}

TEST_F(Thumbnailer, AnExistingOutputIsFilledWhole)
{
    const QString in = write("in.ico", iconOf({{bmp32(solid(32, 32, C32)), 32, 32, 32}}));
    const QString out = write("thumb", QByteArray(100000, 'x'));
    const ProgramRun r = thumbnail({"-s", "256", in, out});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QImage img;
    ASSERT_TRUE(img.load(out, "PNG"));
    EXPECT_EQ(img.size(), QSize(32, 32));
    EXPECT_EQ(differing(img, solid(32, 32, C32)), 0);
    EXPECT_LT(QFileInfo(out).size(), 100000);
    EXPECT_EQ(entries(), (QStringList{"in.ico", "thumb"}));
    // A new output is made as any new file is: the mode the umask allows, not a temporary
    // file's owner-only.
    QFile::remove(out);
    ASSERT_EQ(thumbnail({"-s", "256", in, out}).status, 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(Thumbnailer, AClientReadingTheOutputItMadeThroughItsOwnDescriptorGetsTheThumbnail)
{
    // As tumbler does: it makes the output file, keeps it open, runs the thumbnailer and
    // reads what is in the file it holds.
    const QString in = write("in.ico", iconOf({{bmp32(solid(32, 32, C32)), 32, 32, 32}}));
    const QString out = write("tumbler-abcdef.png", QByteArray());
    QFile held(out);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(thumbnail({"-s", "256", in, out}).status, 0);
    QImage img;
    ASSERT_TRUE(img.loadFromData(held.readAll(), "PNG"));
    EXPECT_EQ(differing(img, solid(32, 32, C32)), 0);
    EXPECT_EQ(entries(), (QStringList{"in.ico", "tumbler-abcdef.png"}));
    // A FIFO named as the output is neither waited on nor written.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.png")).constData(), 0644), 0);
    const ProgramRun r = thumbnail({"-s", "256", in, dir.filePath("fifo.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.isEmpty());
}

TEST_F(Thumbnailer, AWrongCommandLineEndsWithTwoAndTheUsage)
{
    const QString in = write("in.ico", iconOf({{bmp32(solid(32, 32, C32)), 32, 32, 32}}));
    const QString out = dir.filePath("out.png");
    const QList<QStringList> wrong = {
        {},
        {in, out},
        {"-s", "128", in},
        {"-s", "128", in, out, "more"},
        {"-s"},
        {"-s", "0", in, out},
        {"-s", "-5", in, out},
        {"-s", "12x", in, out},
        {"-s", "4097", in, out},
        {"--size=", in, out},
        {"-x", "-s", "128", in, out},
        {"-s", "128", "", out},
    };
    for (const QStringList& args : wrong) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramRun r = thumbnail(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains("Usage: zintara-thumbnailer -s SIZE INPUT OUTPUT")) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    // The other spellings of the size, and "--" before names that start with a dash.
    for (const QStringList& args : {QStringList{"--size", "64", in, out}, QStringList{"--size=64", in, out},
                                    QStringList{in, "-s", "64", out}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(thumbnail(args).status, 0);
        EXPECT_TRUE(QFile::remove(out));
    }
    ASSERT_TRUE(QFile::copy(in, dir.filePath("-in.ico")));
    EXPECT_EQ(thumbnail({"-s", "64", "--", "-in.ico", "-out.png"}, dir.path()).status, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("-out.png")));
}

TEST_F(Thumbnailer, LinksTheReaderAndQtGuiOnly)
{
    QProcess readelf;
    readelf.start("readelf", {"-d", ZINTARA_BIN_DIR "/zintara-thumbnailer"});
    if (!readelf.waitForStarted())
        GTEST_SKIP() << "no readelf";
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QString out = QString::fromUtf8(readelf.readAllStandardOutput());
    std::set<QString> needed;
    const QRegularExpression lib(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
    for (auto it = lib.globalMatch(out); it.hasNext();)
        needed.insert(it.next().captured(1));
    ASSERT_FALSE(needed.empty()) << out.toStdString();
    for (const QString& name : needed) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(name.contains("Widgets") || name.contains("xcb") || name.contains("X11") || name.contains("DBus"));
        EXPECT_TRUE(name.startsWith("libQt6Gui.") || name.startsWith("libQt6Core.") || name.startsWith("libdeflate.")
                    || name.startsWith("libstdc++.") || name.startsWith("libm.") || name.startsWith("libgcc_s.")
                    || name.startsWith("libc.") || name.startsWith("ld-linux") || name.startsWith("libasan.")
                    || name.startsWith("libubsan.") || name.startsWith("libtsan."));
    }
}

// ---- the key file ---------------------------------------------------------------------------

namespace {

// A key file as desktop files are written: [Group] lines, Key=Value lines, # comments.
// Returns group -> key -> value, with the faults found.
std::map<QString, std::map<QString, QString>> readKeyFile(const QByteArray& text, QStringList& faults)
{
    std::map<QString, std::map<QString, QString>> groups;
    QString group;
    int n = 0;
    for (const QByteArray& raw : text.split('\n')) {
        ++n;
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.trimmed() != line)
            faults << QStringLiteral("line %1: space around it").arg(n);
        if (line.startsWith('[') && line.endsWith(']')) {
            group = line.mid(1, line.size() - 2);
            if (groups.count(group))
                faults << QStringLiteral("line %1: group %2 twice").arg(n).arg(group);
            groups[group];
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (group.isEmpty() || eq <= 0) {
            faults << QStringLiteral("line %1: neither a group nor a key").arg(n);
            continue;
        }
        const QString key = line.left(eq);
        if (!QRegularExpression(QStringLiteral("^[A-Za-z0-9-]+$")).match(key).hasMatch())
            faults << QStringLiteral("line %1: key %2 is not a key name").arg(n).arg(key);
        if (groups[group].count(key))
            faults << QStringLiteral("line %1: key %2 twice").arg(n).arg(key);
        groups[group][key] = line.mid(eq + 1);
    }
    if (!text.endsWith('\n'))
        faults << QStringLiteral("no newline at the end");
    return groups;
}

} // namespace

TEST(ThumbnailerEntry, IsAThumbnailerKeyFileForEveryIconType)
{
    QFile f(QStringLiteral(ZINTARA_SOURCE_DIR "/data/zintara.thumbnailer"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList faults;
    auto groups = readKeyFile(f.readAll(), faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_TRUE(groups.count("Thumbnailer Entry"));
    ASSERT_TRUE(groups.count("X-Tumbler Settings"));

    auto& entry = groups["Thumbnailer Entry"];
    EXPECT_EQ(entry.size(), 3u);
    // TryExec names the program installed in bin/, found through PATH, as Exec runs it.
    EXPECT_EQ(entry["TryExec"], "zintara-thumbnailer");
    EXPECT_EQ(entry["Exec"], "zintara-thumbnailer -s %s %i %o");
    EXPECT_TRUE(QFile::exists(QStringLiteral(ZINTARA_BIN_DIR "/") + entry["TryExec"]));
    // MIME types: a list closed by ';', each once, the icon types and the cursors'.
    const QString list = entry["MimeType"];
    EXPECT_TRUE(list.endsWith(';'));
    const QStringList types = list.split(';', Qt::SkipEmptyParts);
    const std::set<QString> unique(types.begin(), types.end());
    EXPECT_EQ(unique.size(), size_t(types.size()));
    EXPECT_EQ(unique, (std::set<QString>{"image/vnd.microsoft.icon", "image/x-icon", "image/x-ico", "image/ico", "image/icon",
                                         "application/ico", "image/x-win-bitmap"}));
    for (const QString& t : types)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]+/[a-z0-9.+-]+$")).match(t).hasMatch()) << t.toStdString();

    // Above tumbler's pixbuf plugin (its Priority in tumbler.rc, 2 as shipped).
    auto& tumbler = groups["X-Tumbler Settings"];
    EXPECT_EQ(tumbler.size(), 1u);
    bool number = false;
    const int priority = tumbler["Priority"].toInt(&number);
    ASSERT_TRUE(number) << tumbler["Priority"].toStdString();
    int pixbuf = 2;
    QFile rc(QStringLiteral("/etc/xdg/tumbler/tumbler.rc"));
    if (rc.open(QIODevice::ReadOnly)) {
        QStringList rcFaults;
        auto rcGroups = readKeyFile(rc.readAll(), rcFaults);
        if (rcGroups.count("PixbufThumbnailer") && rcGroups["PixbufThumbnailer"].count("Priority"))
            pixbuf = rcGroups["PixbufThumbnailer"]["Priority"].toInt();
    }
    EXPECT_GT(priority, pixbuf);
}
