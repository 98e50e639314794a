// The icon reader against icons written by an independent tool (icoutils' icotool), from
// pictures the tests draw, and against hand-broken copies of them.
#include "IcoWriter.h"
#include "ico/IconReader.h"
#include "platform/base/Error.h"
#include "platform/pictures/Picture.h"
#include "ScratchDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using rt::ico::Decoded;
using rt::ico::decodeIcon;

namespace {

// The reader by a test's own file name (temporary directories have plain names).
Decoded readIconFile(const QString& path, int cellSize = 32, qreal dpr = 1.0)
{
    // The reader takes the name as native bytes, so the QString goes through QFile::encodeName. An
    // empty QString becomes an empty byte array, which OpensOnlyRegularFiles expects to be refused
    // with "no file name".
    return rt::ico::readIconFile(QFile::encodeName(path), cellSize, dpr);
}

// ---- writing fixtures -------------------------------------------------------------------

using icowriter::be32;
using icowriter::bitmapFrame;
using icowriter::bmpFile;
using icowriter::Dib;
using icowriter::entryAt;
using icowriter::frameBytes;
using icowriter::frameOffset;
using icowriter::iconOf;
using icowriter::imageFile;
using icowriter::le32;
using icowriter::Listed;
using icowriter::Mask;
using icowriter::pngFrame;
using icowriter::putBe32;
using icowriter::putLe16;
using icowriter::putLe32;
using icowriter::rows16;
using icowriter::rows32;
using icowriter::rowsRgb;
using icowriter::solid;

// Each of A, B and C has three different channel values, so swapped channels show up in a
// comparison: A read with red and blue exchanged would be (10, 30, 200), not (200, 30, 10).
const QColor A(200, 30, 10);
const QColor B(10, 40, 220);
const QColor C(30, 210, 90);
// Half-transparent red. Going to premultiplied form and back may round a channel, so tests compare
// this colour with a tolerance of 2 while opaque ones are compared exactly.
const QColor Semi(255, 0, 0, 128);

// 32 x 32: background A, an 8 x 8 block B at the top left, one pixel C at (20, 5), a clear
// band at x >= 28, a clear 2 x 2 notch at the top edge at x = 12, and for alpha-capable
// frames a half-transparent pixel at (24, 20). Nothing is symmetric, so flips show.
QImage pattern(QColor a, QColor b, QColor c, bool semi)
{
    // Later steps paint over earlier ones, so the order matters: the clear band and the notch are
    // cut out last, and the half-transparent pixel lands on plain background at (24, 20), away
    // from the block, the notch and the band.
    QImage img = solid(32, 32, a);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixelColor(x, y, b);
    img.setPixelColor(20, 5, c);
    for (int y = 0; y < 32; ++y)
        for (int x = 28; x < 32; ++x)
            img.setPixelColor(x, y, Qt::transparent);
    for (int y = 0; y < 2; ++y)
        for (int x = 12; x < 14; ++x)
            img.setPixelColor(x, y, Qt::transparent);
    // Without this step (24, 20) stays the background colour, and DecodesEveryFrameKind checks for
    // exactly that in the depths that hold no partial alpha.
    if (semi)
        img.setPixelColor(24, 20, Semi);
    return img;
}

// Deterministic, every pixel opaque and different from its neighbours.
QImage noise(int w, int h, quint32 seed)
{
    // A linear congruential generator: the unsigned product wraps modulo 2^32, so the same seed
    // gives the same picture on every run. The colour is taken from the upper 24 bits because the
    // low bits of such a generator repeat after very few steps. Alpha is forced to 255, which lets
    // tests compare raw premultiplied pixels with these straight ones.
    QImage img(w, h, QImage::Format_ARGB32);
    quint32 s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            img.setPixel(x, y, 0xff000000u | (s >> 8));
        }
    return img;
}

// One frame of an icon to write: a picture, stored as a bitmap of `bits` or as raw PNG.
struct Frame {
    // What the tests expect the reader to give back. makeIcon saves it as a PNG first, and icotool
    // turns that into the stored frame.
    QImage image;
    int bits = 32;  // 0: PNG-compressed
};
// Bits of 0 is the mark for a frame stored as PNG. makeIcon then passes the file with --raw, so
// the icon holds the PNG bytes as Qt wrote them.
Frame png(QImage img) { return {std::move(img), 0}; }
Frame bmp(QImage img, int bits) { return {std::move(img), bits}; }

// gtest builds a new fixture object for each test, so dir_ is fresh every time and tests can reuse
// plain names such as "small.ico". The static counters in iconBytes and decodeBoth run on through
// the whole process, which keeps several icons within one test apart.
class IconReader : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to write into a
    // directory that was not created.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // This only builds a name; the file need not exist. Tests rely on that for "gone.ico" and for
    // the target of the dangling link.
    QString path(const QString& name) const { return dir_.filePath(name); }

    // The QFile is closed and flushed when it goes out of scope, so the caller can hand the
    // returned name straight to the reader and find the whole content on disk. Truncate lets a
    // name be written again within a test.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return f.fileName();
    }

    // The check is an EXPECT because gtest's ASSERT macros return without a value and so work only
    // in functions returning void. If the file cannot be opened, the test is marked failed and the
    // caller gets an empty array.
    static QByteArray readAll(const QString& file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }

    // Writes the frames with icotool and returns the icon's path.
    QString makeIcon(const QString& name, const std::vector<Frame>& frames)
    {
        // The order of the arguments gives the order of the frames in the directory, and tests
        // index frames by it. Each frame adds either one --raw argument or a "-b depth file"
        // group.
        QStringList args{"-c", "-o", path(name)};
        for (size_t i = 0; i < frames.size(); ++i) {
            // The icon's name is part of the frame's name, as in "small.ico.frame0.png", so two
            // icons made in one test do not overwrite each other's pictures.
            const QString pngPath = path(QStringLiteral("%1.frame%2.png").arg(name).arg(i));
            EXPECT_TRUE(frames[i].image.save(pngPath, "PNG"));
            if (frames[i].bits == 0)
                args << ("--raw=" + pngPath);
            else
                args << "-b" << QString::number(frames[i].bits) << pngPath;
        }
        QProcess tool;
        tool.start("icotool", args);
        // waitForFinished also returns false when the program could not be started at all, which
        // is why a failure here names the missing package. The wait is limited to 30 seconds.
        EXPECT_TRUE(tool.waitForFinished(30000)) << "icotool (icoutils) must be installed";
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        // icotool quietly picks another depth when a picture has too many colours for the one
        // asked; a fixture must be what the test says it is.
        const QByteArray b = readAll(path(name));
        // The size check keeps the loop from reading offsets out of a directory that is not there:
        // entryAt of the frame count is the place just past the last entry. If icotool wrote
        // nothing, the failures above have already been recorded and the loop is skipped.
        for (size_t i = 0; i < frames.size() && b.size() >= entryAt(int(frames.size())); ++i) {
            // A frame starts either with the PNG signature or with a BITMAPINFOHEADER, in which
            // the bit count lies at byte 14, after the header size, width, height (4 bytes each)
            // and planes (2 bytes). Its low byte is enough, as no depth here exceeds 32.
            const qsizetype at = frameOffset(b, int(i));
            if (frames[i].bits == 0)
                EXPECT_TRUE(b.mid(at, 4) == "\x89PNG") << name.toStdString() << " frame " << i;
            else
                EXPECT_EQ(uchar(b[at + 14]), frames[i].bits) << name.toStdString() << " frame " << i;
        }
        return path(name);
    }
    QByteArray iconBytes(const std::vector<Frame>& frames)
    {
        // A new file name for each call, so a test may build many icons in a loop. Callers get the
        // bytes, not the name, because they usually damage a copy before decoding it.
        static int n = 0;
        return readAll(makeIcon(QStringLiteral("icon%1.ico").arg(++n), frames));
    }

    // Decodes the bytes both from memory and from a file, checks the two agree and that a
    // success has the promised shape, and returns the file's result.
    Decoded decodeBoth(const QByteArray& bytes, int cell = 32, qreal dpr = 1.0)
    {
        // The counter gives each decoded copy its own file, so a read cannot pick up what an
        // earlier decode in the same test left under that name.
        static int n = 0;
        const QString file = writeFile(QStringLiteral("copy%1.ico").arg(++n), bytes);
        const Decoded fromFile = readIconFile(file, cell, dpr);
        const Decoded fromMemory =
            decodeIcon(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), cell, dpr);
        // Two failures must agree as well: the same reason, and two null images, which compare
        // equal. A damaged file therefore has to be refused in the same words whether it is read
        // by ranges from disk or handed over whole.
        EXPECT_EQ(fromFile.error, fromMemory.error);
        EXPECT_EQ(fromFile.image, fromMemory.image);
        expectWellFormed(fromFile, cell, dpr);
        return fromFile;
    }

    // The contract each decode is held to. A success is a premultiplied square of the cell's size
    // in device pixels; a failure has a null image and a reason that is not empty. There is no
    // state in between, such as a picture with an error beside it.
    static void expectWellFormed(const Decoded& d, int cell, qreal dpr)
    {
        if (d) {
            // The picture's side in device pixels, with halves rounded away from zero: a cell of
            // 21 at ratio 1.5 gives 31.5 and so 32 pixels, and a cell of 32 at 1.25 gives 40.
            const int px = int(std::lround(cell * dpr));
            EXPECT_EQ(d.image.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(d.image.size(), QSize(px, px));
            EXPECT_EQ(d.image.devicePixelRatio(), dpr);
            // Premultiplied for real: no colour channel above its alpha.
            int bad = 0;
            // The raw scan lines are read because pixelColor() divides the alpha out again and
            // would hide a bad value. Bad pixels are counted and checked once, so a broken picture
            // gives one failure line and not a thousand.
            for (int y = 0; y < d.image.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(d.image.constScanLine(y));
                for (int x = 0; x < d.image.width(); ++x)
                    bad += qRed(row[x]) > qAlpha(row[x]) || qGreen(row[x]) > qAlpha(row[x])
                           || qBlue(row[x]) > qAlpha(row[x]);
            }
            EXPECT_EQ(bad, 0);
        } else {
            EXPECT_TRUE(d.image.isNull());
            EXPECT_FALSE(d.error.isEmpty());
        }
    }

    // Holds the fixtures of one test. It is a member, so it outlives all locals of the test body,
    // including an AsNobody that must give root back before the directory is removed.
    ScratchDir dir_;
};

// Unpremultiplied colour of a pixel, compared with a tolerance for rounding.
::testing::AssertionResult near(const QImage& img, int x, int y, QColor want, int tol = 0)
{
    // pixelColor() returns straight, not premultiplied, values even for the reader's premultiplied
    // pictures, so expected colours can be written as they were drawn. For opaque pixels there is
    // nothing to round, which is why the default tolerance of 0 works for them.
    const QColor got = img.pixelColor(x, y);
    const bool ok = std::abs(got.red() - want.red()) <= tol && std::abs(got.green() - want.green()) <= tol
                    && std::abs(got.blue() - want.blue()) <= tol && std::abs(got.alpha() - want.alpha()) <= tol;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << "," << y << ") is rgba(" << got.red() << "," << got.green() << ","
           << got.blue() << "," << got.alpha() << "), want rgba(" << want.red() << "," << want.green()
           << "," << want.blue() << "," << want.alpha() << ")";
}
::testing::AssertionResult clear(const QImage& img, int x, int y)
{
    // Only the alpha is looked at. In pictures that went through decodeBoth, the premultiplied
    // check there already forces the colour channels of such a pixel to 0.
    if (qAlpha(img.pixel(x, y)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is not transparent";
}

// ---- every kind of frame, pixel by pixel --------------------------------------------------

TEST_F(IconReader, DecodesEveryFrameKind)
{
    // The 1-bit frame has room for two colours only, so both the block and the single pixel are
    // black there and the test expects black for b and c.
    const QColor black(0, 0, 0);
    struct Case {
        const char* name;
        Frame frame;
        QColor a, b, c;
        bool semi;
    };
    // The half-transparent pixel is drawn only in the 32-bit and PNG frames, which store alpha
    // themselves. The lower depths carry transparency in the 1-bit mask, where a pixel is either
    // clear or opaque.
    const Case cases[] = {
        // Two colours: the clear band's pixels share black's palette slot.
        {"1-bit", bmp(pattern(A, black, black, false), 1), A, black, black, false},
        {"4-bit", bmp(pattern(A, B, C, false), 4), A, B, C, false},
        {"8-bit", bmp(pattern(A, B, C, false), 8), A, B, C, false},
        {"24-bit", bmp(pattern(A, B, C, false), 24), A, B, C, false},
        {"32-bit", bmp(pattern(A, B, C, true), 32), A, B, C, true},
        {"PNG", png(pattern(A, B, C, true)), A, B, C, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Decoded d = decodeBoth(iconBytes({k.frame}));
        ASSERT_TRUE(d) << d.error.toStdString();
        const QImage& img = d.image;
        // The probes sit on both sides of each edge. (7, 7) is the last pixel of the block and (8,
        // 7) the first one beside it, so a shift by one column or a wrong order of bits within a
        // byte shows.
        EXPECT_TRUE(near(img, 0, 0, k.b));
        EXPECT_TRUE(near(img, 7, 7, k.b));
        EXPECT_TRUE(near(img, 8, 7, k.a));
        EXPECT_TRUE(near(img, 20, 5, k.c));
        // Row 26 is where the pixel at (20, 5) would land if the rows were taken top-down, since
        // 31 - 5 = 26.
        EXPECT_TRUE(near(img, 20, 26, k.a));  // rows are not upside down
        EXPECT_TRUE(near(img, 27, 31, k.a));
        for (int y : {0, 13, 31})
            for (int x : {28, 31})
                EXPECT_TRUE(clear(img, x, y));
        // The mask is checked for the same mistakes as the colours. (12, 2) lies just below the
        // notch, and (13, 30) mirrors the notch pixel (13, 1), so a mask read upside down would
        // clear it.
        EXPECT_TRUE(clear(img, 12, 0));
        EXPECT_TRUE(clear(img, 13, 1));
        EXPECT_TRUE(near(img, 12, 2, k.a));
        EXPECT_TRUE(near(img, 13, 30, k.a));
        if (k.semi)
            EXPECT_TRUE(near(img, 24, 20, Semi, 2));
        else
            EXPECT_TRUE(near(img, 24, 20, k.a));
    }
}

TEST_F(IconReader, ThirtyTwoBitFrameWithoutAlphaUsesItsMask)
{
    // When every alpha byte of a 32-bit frame is 0, taking the alpha at its word would make the
    // whole picture invisible. The frame's 1-bit mask must then decide what is clear.
    QByteArray b = iconBytes({bmp(pattern(A, B, C, false), 32)});
    // A 32-bit frame has no colour table, so its pixels begin right after the 40-byte header. Each
    // pixel is stored as blue, green, red, alpha, which puts the alpha at byte 3 of every four.
    const qsizetype pixels = frameOffset(b, 0) + 40;
    for (int i = 0; i < 32 * 32; ++i)
        b[pixels + 4 * i + 3] = 0;
    const Decoded d = decodeBoth(b);
    ASSERT_TRUE(d) << d.error.toStdString();
    EXPECT_TRUE(near(d.image, 0, 0, B));
    EXPECT_TRUE(near(d.image, 20, 5, C));
    EXPECT_TRUE(near(d.image, 10, 20, A));
    EXPECT_TRUE(clear(d.image, 28, 0));
    EXPECT_TRUE(clear(d.image, 31, 31));
}

TEST_F(IconReader, ThirtyTwoBitFrameWithoutMaskUsesItsAlpha)
{
    QByteArray b = iconBytes({bmp(pattern(A, B, C, true), 32)});
    // 40 + 4096 = 4136 bytes for the header and pixels. The mask that follows takes 32 rows of 4
    // bytes, so the whole frame is expected to be 4264 bytes; the assertion fails early if icotool
    // lays it out differently.
    const quint32 withoutMask = 40 + 32 * 32 * 4;
    ASSERT_EQ(frameBytes(b, 0), withoutMask + 32 * 4);
    // The size field of the entry and the length of the file are cut together. Changing only one
    // of them would test something else: a frame that lies outside the file, or a mask still
    // present behind the listed size.
    putLe32(b, entryAt(0) + 8, withoutMask);
    b.truncate(frameOffset(b, 0) + withoutMask);
    const Decoded d = decodeBoth(b);
    ASSERT_TRUE(d) << d.error.toStdString();
    EXPECT_TRUE(near(d.image, 0, 0, B));
    EXPECT_TRUE(near(d.image, 24, 20, Semi, 2));
    EXPECT_TRUE(clear(d.image, 30, 3));
}

// ---- choosing the frame -------------------------------------------------------------------

const QColor C16(255, 0, 0), C24(0, 255, 0), C32(0, 0, 255), C48(255, 255, 0), C256(0, 255, 255);

// The rule under test: the smallest frame that is at least as large as the cell in device pixels,
// and if there is none, the largest frame there is. Every frame has its own solid colour, so the
// colour drawn names the frame chosen.
TEST_F(IconReader, ChoosesTheFrameThatFitsTheCell)
{
    // Deliberately out of order, so that no answer comes from the directory's order.
    const QByteArray icon = iconBytes({bmp(solid(48, 48, C48), 32), png(solid(256, 256, C256)),
                                       bmp(solid(16, 16, C16), 32), bmp(solid(32, 32, C32), 32),
                                       bmp(solid(24, 24, C24), 32)});
    struct Case {
        int cell;
        qreal dpr;
        QColor want;
        int margin;  // clear border around the frame
    };
    // The target is the rounded product of cell and ratio. 21 at 1.5 gives 32 and takes the 32
    // frame exactly; 24 at 2.0 gives 48; 32 at 2.0 gives 64, for which 256 is the next larger
    // frame, although the 32 could be doubled.
    const Case cases[] = {
        {32, 1.0, C32, 0},   {21, 1.5, C32, 0},   {16, 1.0, C16, 0},   {24, 1.0, C24, 0},   {48, 1.0, C48, 0},
        {256, 1.0, C256, 0},
        {20, 1.0, C24, 0},   {40, 1.0, C48, 0},   {100, 1.0, C256, 0},  // nearest larger, scaled down
        {24, 2.0, C48, 0},   {16, 1.5, C24, 0},   {16, 2.0, C32, 0},
        {8, 1.0, C16, 0},    {1, 1.0, C16, 0},
        // A larger frame comes before a smaller one that would enlarge by a whole factor.
        {32, 2.0, C256, 0},  {64, 1.0, C256, 0},  {96, 1.0, C256, 0}, {72, 1.0, C256, 0},
        {300, 1.0, C256, 0},  // only smaller frames: the largest, scaled up
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << k.cell << " at dpr " << k.dpr);
        const Decoded d = decodeBoth(icon, k.cell, k.dpr);
        ASSERT_TRUE(d) << d.error.toStdString();
        // The checks work in device pixels, so the size comes from the picture and not from the
        // cell. At 16 and ratio 2.0 the last pixel is 31.
        const int px = d.image.width();
        EXPECT_TRUE(near(d.image, px / 2, px / 2, k.want));
        EXPECT_TRUE(near(d.image, k.margin, k.margin, k.want));
        EXPECT_TRUE(near(d.image, px - 1 - k.margin, px - 1 - k.margin, k.want));
        if (k.margin > 0) {
            EXPECT_TRUE(clear(d.image, k.margin - 1, k.margin - 1));
            EXPECT_TRUE(clear(d.image, px - k.margin, px / 2));
        }
    }
}

// Among frames that fit equally well the deepest wins, and with equal depth the one listed first.
// Each case is decoded twice, with the directory's depth fields as written and with them set to 0.
TEST_F(IconReader, PrefersTheMostColoursAmongFramesOfTheRightSize)
{
    const QColor red(255, 0, 0), blue(0, 0, 255);
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        QColor want;
    };
    // Most cases use two frames of the same size in either order, so position alone cannot give
    // the answer. "deep larger, shallow exact" shows that size ranks before depth: the 4-bit 32 px
    // frame beats the 32-bit 48 px one.
    const std::vector<Case> cases = {
        {"4 then 32", {bmp(solid(32, 32, red), 4), bmp(solid(32, 32, blue), 32)}, blue},
        {"32 then 4", {bmp(solid(32, 32, blue), 32), bmp(solid(32, 32, red), 4)}, blue},
        {"1 then 8", {bmp(solid(32, 32, red), 1), bmp(solid(32, 32, blue), 8)}, blue},
        {"24 then 8", {bmp(solid(32, 32, blue), 24), bmp(solid(32, 32, red), 8)}, blue},
        {"4 then PNG", {bmp(solid(32, 32, red), 4), png(solid(32, 32, blue))}, blue},
        {"deep larger, shallow exact", {bmp(solid(48, 48, red), 32), bmp(solid(32, 32, blue), 4)}, blue},
        {"equal depth: the first", {bmp(solid(32, 32, red), 32), bmp(solid(32, 32, blue), 32)}, red},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray icon = iconBytes(k.frames);
        Decoded d = decodeBoth(icon);
        ASSERT_TRUE(d) << d.error.toStdString();
        EXPECT_TRUE(near(d.image, 16, 16, k.want));
        // Without a colour count or bit count in the directory, the frames' own headers decide.
        for (int i = 0; i < int(k.frames.size()); ++i) {
            // Byte 2 of an entry is the colour count and bytes 6 and 7 are the bit count. Only the
            // directory is changed here, the frames keep their bytes, so the result has to stay
            // the same.
            icon[entryAt(i) + 2] = 0;
            putLe16(icon, entryAt(i) + 6, 0);
        }
        d = decodeBoth(icon);
        ASSERT_TRUE(d) << d.error.toStdString();
        EXPECT_TRUE(near(d.image, 16, 16, k.want));
    }
}

// When the only frame goes into the cell a whole number of times, each of its pixels must become
// an exact square block, with no blending between neighbours. Noise is used because any smoothing
// would change nearly every pixel.
TEST_F(IconReader, EnlargesSmallerFramesCrisplyByWholeFactors)
{
    struct Case {
        int frame;
        int cell;
        qreal dpr;
        int factor;
        int margin;
    };
    // The factor is the target divided by the frame's side: a 16 px frame in a cell of 24 at ratio
    // 2.0 has 48 pixels to fill, which is 3 times. The last case, factor 1, must copy the frame
    // unchanged.
    const Case cases[] = {
        {16, 32, 1.0, 2, 0}, {16, 32, 2.0, 4, 0}, {16, 24, 2.0, 3, 0},
        {20, 20, 2.0, 2, 0}, {8, 32, 1.0, 4, 0},  {32, 32, 1.0, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.frame << " px frame in a cell of " << k.cell << " at dpr " << k.dpr);
        const QImage frame = noise(k.frame, k.frame, quint32(k.frame));
        const Decoded d = decodeBoth(iconBytes({bmp(frame, 32)}), k.cell, k.dpr);
        ASSERT_TRUE(d) << d.error.toStdString();
        const int px = d.image.width();
        // Checks the table's own arithmetic before the pixels are compared, for example 0 * 2 + 16
        // * 3 = 48.
        ASSERT_EQ(px, k.margin * 2 + k.frame * k.factor);
        int wrong = 0;
        for (int y = 0; y < px; ++y)
            for (int x = 0; x < px; ++x) {
                // Maps each output pixel back to the frame by integer division. With a factor of
                // 3, columns 3, 4 and 5 all come from column 1 of the frame.
                const int fx = x - k.margin, fy = y - k.margin;
                const bool inside = fx >= 0 && fy >= 0 && fx < k.frame * k.factor && fy < k.frame * k.factor;
                const QRgb want = inside ? frame.pixel(fx / k.factor, fy / k.factor) : 0u;
                // pixel() returns the raw premultiplied value. It can be compared directly with
                // the frame's straight one only because noise() is fully opaque, where both forms
                // are the same.
                wrong += d.image.pixel(x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(IconReader, ScalesLargerFramesDownSmoothly)
{
    // A one-pixel checkerboard halves to even grey; picking pixels would keep black or white.
    QImage board(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            board.setPixel(x, y, (x + y) % 2 ? 0xffffffffu : 0xff000000u);
    // The same picture in three storage forms. The 1-bit frame matters most: smoothing has to
    // happen after its palette is turned into colours, as averaging palette indices could give no
    // grey.
    for (const Frame& f : {bmp(board, 32), bmp(board, 1), png(board)}) {
        SCOPED_TRACE(f.bits);
        const Decoded d = decodeBoth(iconBytes({f}));
        ASSERT_TRUE(d) << d.error.toStdString();
        // Halving 64 to 32 averages blocks of 2 x 2 pixels, two black and two white, for a mean of
        // 127.5. The tolerance of 24 accepts 104 to 152, which leaves room for different filters
        // but shuts out both black and white.
        for (QPoint p : {QPoint(3, 3), QPoint(16, 17), QPoint(30, 1)}) {
            const QColor c = d.image.pixelColor(p);
            EXPECT_NEAR(c.red(), 128, 24);
            EXPECT_NEAR(c.blue(), 128, 24);
            EXPECT_EQ(c.alpha(), 255);
        }
    }
}

// A frame is scaled by its long side, keeps its proportions and is centred along the other side,
// with the rest of the cell clear.
TEST_F(IconReader, CentresFramesThatAreNotSquare)
{
    struct Case {
        QSize frame;
        int cell;
        QRect covered;  // the part of the cell the frame covers
    };
    // In the last case 64 x 32 is halved to 32 x 16, which leaves 32 - 16 = 16 rows, 8 above and 8
    // below, and so the rectangle starts at y = 8.
    const Case cases[] = {
        {QSize(32, 16), 32, QRect(0, 8, 32, 16)},  // fits by its long side
        {QSize(16, 8), 32, QRect(0, 8, 32, 16)},   // doubled
        {QSize(8, 16), 32, QRect(8, 0, 16, 32)},
        {QSize(64, 32), 32, QRect(0, 8, 32, 16)},  // halved
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.frame.width() << "x" << k.frame.height());
        const Decoded d = decodeBoth(iconBytes({bmp(solid(k.frame.width(), k.frame.height(), B), 32)}), k.cell);
        ASSERT_TRUE(d) << d.error.toStdString();
        int wrong = 0;
        // Every pixel has to be one of two things: exactly the frame's colour inside the rectangle
        // or fully clear outside it. A blurred edge would fail on either side of the border.
        for (int y = 0; y < k.cell; ++y)
            for (int x = 0; x < k.cell; ++x)
                wrong += k.covered.contains(x, y) ? d.image.pixelColor(x, y) != B : qAlpha(d.image.pixel(x, y)) != 0;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(IconReader, PngFramesLargerThanTheDirectoryCanSay)
{
    // The directory's size byte 0 stands for 256 and more, up to the largest frame we take.
    for (int side : {512, rt::ico::MaxFrameSide}) {
        SCOPED_TRACE(side);
        // Drawn at 32 * 2 = 64 pixels, so (63, 63) below is the far corner. The frame's true side
        // can come only from the PNG stream, as a single size byte cannot hold 512.
        const Decoded d = decodeBoth(iconBytes({png(solid(side, side, C256))}), 32, 2.0);
        ASSERT_TRUE(d) << d.error.toStdString();
        EXPECT_TRUE(near(d.image, 0, 0, C256));
        EXPECT_TRUE(near(d.image, 63, 63, C256));
    }
}

TEST_F(IconReader, TheFrameItselfForAPictureOfAnySize)
{
    // The same ranking as the cell's, the frame neither placed nor scaled: what a thumbnail
    // is made from.
    const QImage f48 = noise(48, 48, 48), f256 = noise(256, 256, 256);
    // Three frames with three different sides, so the size of the returned picture already tells
    // which one was taken. The noise frames then show that its pixels were not touched.
    const QByteArray icon = iconBytes({bmp(solid(16, 16, C16), 32), bmp(f48, 32), png(f256)});
    struct Case {
        int size;
        QImage want;
        int chosen;
    };
    // The size asked for only ranks the frames. 64 takes the 256 frame without scaling it down,
    // and 1024, larger than every frame, gets the 256 frame without enlarging it.
    const Case cases[] = {{16, solid(16, 16, C16), 0}, {32, f48, 1}, {48, f48, 1}, {64, f256, 2},
                          {256, f256, 2},           {1024, f256, 2}, {8, solid(16, 16, C16), 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        const QString file = writeFile(QStringLiteral("frame%1.ico").arg(k.size), icon);
        // The file and memory entry points are called directly because decodeBoth expects a
        // picture of the cell's size, while this call returns the frame at its own size and a
        // pixel ratio of 1.
        const Decoded d = rt::ico::readIconFrame(QFile::encodeName(file), k.size);
        const Decoded m = rt::ico::decodeIconFrame(reinterpret_cast<const uchar*>(icon.constData()), icon.size(), k.size);
        ASSERT_TRUE(d) << d.error.toStdString();
        EXPECT_EQ(d.image, m.image);
        EXPECT_EQ(d.image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(d.image.devicePixelRatio(), 1.0);
        EXPECT_EQ(d.image.size(), k.want.size());
        EXPECT_EQ(d.image, k.want.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        EXPECT_TRUE(d.frames[k.chosen].chosen);
    }
    // The limits of the accepted range: 0 and below, and one past the largest cell. The refusal
    // must speak of the picture size and not of the file, which is in order.
    for (int size : {0, -1, rt::ico::MaxCellPixels + 1}) {
        SCOPED_TRACE(size);
        const Decoded d = rt::ico::decodeIconFrame(reinterpret_cast<const uchar*>(icon.constData()), icon.size(), size);
        EXPECT_FALSE(d);
        EXPECT_TRUE(d.error.contains("picture size")) << d.error.toStdString();
    }
}

TEST_F(IconReader, RejectsCellSizesThatMakeNoSense)
{
    const QByteArray icon = iconBytes({bmp(solid(32, 32, A), 32)});
    // NaN needs its own case because every ordered comparison with it is false, so a plain "ratio
    // <= 0" test would let it through. Infinity passes such a test too, and would make the pixel
    // size meaningless.
    const std::pair<int, qreal> cases[] = {{0, 1.0}, {-32, 1.0}, {32, 0.0}, {32, -1.0}, {32, std::nan("")},
                                           {32, INFINITY}, {100000, 1.0}};
    for (auto [cell, dpr] : cases) {
        SCOPED_TRACE(testing::Message() << cell << " @ " << dpr);
        const Decoded d =
            decodeIcon(reinterpret_cast<const uchar*>(icon.constData()), icon.size(), cell, dpr);
        EXPECT_FALSE(d);
        EXPECT_TRUE(d.image.isNull());
        EXPECT_TRUE(d.error.contains("cell size")) << d.error.toStdString();
    }
    // A null pointer is refused even with a length of 10 beside it, so the pointer has to be
    // looked at before the length is used.
    EXPECT_FALSE(decodeIcon(nullptr, 10));
    EXPECT_FALSE(decodeIcon(nullptr, 0));
}

// ---- damaged and foreign files ------------------------------------------------------------

struct Damage {
    const char* name;
    // The order of the first four must match the array of base icons in
    // FailsDamagedAndForeignFilesWithTheReason, which is indexed by this value. Other comes last
    // since it has no base: its function builds the bytes itself.
    enum Base { Bitmap32, Bitmap4, Png32, TwoFrames, Other } base;
    std::function<void(QByteArray&)> damage;  // for Other: builds the bytes from nothing
    const char* reason;                       // a word the reason must contain
};

QByteArray foreign(const char* format) { return imageFile(solid(32, 32, A), format); }

// A 32-bit bitmap frame with a clear mask, as an icon holds it (bottom-up rows).
QByteArray bmp32Frame(const QImage& img) { return bitmapFrame(img, Mask::Clear); }

// 22, the place most damage is aimed at. In a bitmap header, +4 is the width, +8 the height
// (counted double in an icon, for pixels and mask), +14 the bit count, +16 the compression, +32
// the number of colours, and masks may follow at +40. In a PNG stream, +12 is the type of the
// first chunk, +16 the width and +20 the height, both big-endian. Icons with more frames need
// frameOffset instead.
const qsizetype Bmp0 = 6 + 16;  // the frame of a one-frame icon: header and directory first

const std::vector<Damage>& damages()
{
    // Several entries aim at 32-bit arithmetic. In "offset wraps", 0xfffffff0 + 0x100 would wrap
    // to 0xf0, or 240, which lies inside the file, so the sum must be taken in a wider type. In
    // "width huge", 0x40000000 pixels of 4 bytes make 2^32, which would wrap to rows of 0 bytes.
    // The PNG entries that work 12 bytes from the end do so because the closing IEND chunk is 12
    // bytes long: length, type and CRC.
    static const std::vector<Damage> all = {
        {"empty", Damage::Other, [](QByteArray& b) { b.clear(); }, "empty"},
        {"three bytes", Damage::Other, [](QByteArray& b) { b = QByteArray("\0\0\1", 3); }, "truncated"},
        {"png file cut", Damage::Other, [](QByteArray& b) { b = foreign("PNG"); b.chop(20); }, "PNG image: PNG frame is"},
        {"png file, huge", Damage::Other, [](QByteArray& b) { b = foreign("PNG"); putBe32(b, 16, 5000); }, "too large"},
        {"bmp file cut", Damage::Other, [](QByteArray& b) { b = foreign("BMP"); b.chop(100); }, "BMP image: bitmap is truncated"},
        {"bmp file, header unknown", Damage::Other, [](QByteArray& b) { b = foreign("BMP"); putLe32(b, 14, 12); }, "BMP image: unknown bitmap header"},
        {"text file", Damage::Other, [](QByteArray& b) { b = "This is not an icon.\n"; }, "text"},
        {"short text", Damage::Other, [](QByteArray& b) { b = "hi"; }, "text"},
        {"reserved set", Damage::Bitmap32, [](QByteArray& b) { b[0] = 1; }, "not an icon"},
        {"type 0", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, 2, 0); }, "type 0"},
        {"type 3", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, 2, 3); }, "type 3"},
        {"cursor cut", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, 2, 2); b.chop(100); }, "outside the file"},
        {"no frames", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, 4, 0); }, "no frames"},
        {"absurd count", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, 4, 0xffff); }, "frame count"},
        {"directory cut", Damage::Bitmap32, [](QByteArray& b) { b.truncate(6 + 10); }, "truncated"},
        {"more frames than listed", Damage::Bitmap4, [](QByteArray& b) { putLe16(b, 4, 100); }, "truncated"},
        {"offset past end", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, entryAt(0) + 12, quint32(b.size()) + 10); }, "outside the file"},
        {"size past end", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, entryAt(0) + 8, frameBytes(b, 0) + 1); }, "outside the file"},
        {"offset wraps", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, entryAt(0) + 12, 0xfffffff0u); putLe32(b, entryAt(0) + 8, 0x100); }, "outside the file"},
        {"file cut short", Damage::Bitmap32, [](QByteArray& b) { b.chop(100); }, "outside the file"},
        {"offset in directory", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, entryAt(0) + 12, 10); }, "directory"},
        {"zero-length frame", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, entryAt(0) + 8, 0); }, "no data"},
        {"huge frame", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, entryAt(0) + 8, 0x7fffffffu); }, "too large"},
        {"every frame outside", Damage::TwoFrames, [](QByteArray& b) { putLe32(b, entryAt(0) + 12, 0xffffff00u); putLe32(b, entryAt(1) + 12, 0xffffff00u); }, "frame 1"},
        {"every frame damaged", Damage::TwoFrames, [](QByteArray& b) { putLe32(b, frameOffset(b, 0) + 14, 7); putLe32(b, frameOffset(b, 1) + 14, 7); }, "bit depth 7"},
        {"garbage frame", Damage::Bitmap32, [](QByteArray& b) { b.replace(Bmp0, 8, "XXXXXXXX"); }, "neither"},
        {"tiny frame", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, entryAt(0) + 8, 3); }, "neither"},
        {"core header", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0, 12); }, "old-style"},
        {"header too big", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0, 4000); }, "neither"},
        {"bitmap header cut", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, entryAt(0) + 8, 30); }, "header is truncated"},
        {"width 0", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 4, 0); }, "make no sense"},
        {"width negative", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 4, quint32(-32)); }, "make no sense"},
        {"height 0", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 8, 0); }, "height"},
        {"height odd", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 8, 63); }, "height"},
        {"height negative", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 8, quint32(-64)); }, "height"},
        {"width huge", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 4, 0x40000000); }, "too large"},
        {"height huge", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 8, 2 * 1025); }, "too large"},
        // The header decides a bitmap's size: rows it says there are must be there.
        {"height disagrees", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 8, 2 * 200); }, "truncated"},
        {"width disagrees", Damage::Bitmap4, [](QByteArray& b) { putLe32(b, Bmp0 + 4, 200); }, "truncated"},
        {"bit depth 0", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, Bmp0 + 14, 0); }, "bit depth"},
        {"bit depth 7", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, Bmp0 + 14, 7); }, "bit depth"},
        {"bit depth 2", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, Bmp0 + 14, 2); }, "bit depth"},
        {"bitfields masks odd", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 16, 3); putLe32(b, Bmp0 + 40, 0xff0000); putLe32(b, Bmp0 + 44, 0xff00); putLe32(b, Bmp0 + 48, 0xf5); }, "BITFIELDS masks"},
        {"bitfields in 4 bits", Damage::Bitmap4, [](QByteArray& b) { putLe32(b, Bmp0 + 16, 3); }, "BITFIELDS make no sense"},
        {"bit depth 64", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, Bmp0 + 14, 64); }, "bit depth"},
        {"compressed", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 16, 1); }, "compressed"},
        {"17 colours in 4 bits", Damage::Bitmap4, [](QByteArray& b) { putLe32(b, Bmp0 + 32, 17); }, "colours"},
        {"colour table huge", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 32, 0x10000); }, "colours"},
        {"colour table runs past", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 32, 256); }, "truncated"},
        {"mask cut", Damage::Bitmap4, [](QByteArray& b) { putLe32(b, entryAt(0) + 8, frameBytes(b, 0) - 4); }, "truncated"},
        {"pixels cut", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, entryAt(0) + 8, 40 + 100); }, "truncated"},
        {"png ihdr width 0", Damage::Png32, [](QByteArray& b) { putBe32(b, Bmp0 + 16, 0); }, "make no sense"},
        {"png too wide", Damage::Png32, [](QByteArray& b) { putBe32(b, Bmp0 + 16, 2000); }, "too large"},
        {"png absurd", Damage::Png32, [](QByteArray& b) { putBe32(b, Bmp0 + 20, 0xffffffffu); }, "too large"},
        {"png disagrees", Damage::Png32, [](QByteArray& b) { putBe32(b, Bmp0 + 16, 8); }, "disagrees"},
        {"png no ihdr", Damage::Png32, [](QByteArray& b) { b.replace(Bmp0 + 12, 4, "IHDx"); }, "image header"},
        {"png head cut", Damage::Png32, [](QByteArray& b) { putLe32(b, entryAt(0) + 8, 20); b.truncate(Bmp0 + 20); }, "PNG frame is truncated"},
        {"png chunk cut", Damage::Png32, [](QByteArray& b) { putLe32(b, entryAt(0) + 8, 50); b.truncate(Bmp0 + 50); }, "damaged"},
        {"png chunk claims gigabytes", Damage::Png32, [](QByteArray& b) { b.insert(b.size() - 12, QByteArray("\x7f\xff\xff\xf0tEXtComment\0x", 15)); putLe32(b, entryAt(0) + 8, frameBytes(b, 0) + 15); }, "damaged"},
        {"png without end", Damage::Png32, [](QByteArray& b) { b.chop(12); putLe32(b, entryAt(0) + 8, frameBytes(b, 0) - 12); }, "truncated"},
        {"png data CRC wrong", Damage::Png32, [](QByteArray& b) { const qsizetype at = b.indexOf("IDAT"); const qsizetype crc = at + 4 + qsizetype(be32(b, at - 4)); b[crc] = char(b[crc] ^ 1); }, "does not decode"},
        {"png data garbled", Damage::Png32, [](QByteArray& b) { const qsizetype at = b.indexOf("IDAT") + 4; for (qsizetype i = at; i < at + 40; ++i) b[i] = char(b[i] ^ 0x5a); }, "does not decode"},
    };
    return all;
}

TEST_F(IconReader, FailsDamagedAndForeignFilesWithTheReason)
{
    // In the order of Damage::Base. The PNG base is noise because noise hardly compresses: its
    // IDAT data is long enough for the entry that garbles 40 bytes of it. The last base has two
    // frames of different sizes for the damages that must hit both.
    const QByteArray bases[] = {
        iconBytes({bmp(pattern(A, B, C, true), 32)}),
        iconBytes({bmp(pattern(A, B, C, false), 4)}),
        iconBytes({png(noise(32, 32, 7))}),
        iconBytes({bmp(solid(32, 32, A), 32), bmp(solid(16, 16, B), 32)}),
    };
    // The bases themselves are fine, so every failure below is the damage's doing.
    for (const QByteArray& b : bases)
        ASSERT_TRUE(decodeBoth(b));
    for (const Damage& k : damages()) {
        SCOPED_TRACE(k.name);
        // A fresh copy for each damage. QByteArray copies on write, so changing it leaves the base
        // as it was for the next entry.
        QByteArray bytes = k.base == Damage::Other ? QByteArray() : bases[k.base];
        k.damage(bytes);
        // Three targets, so that with two frames a different one ranks first: the 32 px frame at
        // 32, the 16 px frame at 16. The reason must contain the expected words in each case.
        for (auto [cell, dpr] : {std::pair<int, qreal>{32, 1.0}, {32, 2.0}, {16, 1.0}}) {
            const Decoded d = decodeBoth(bytes, cell, dpr);
            EXPECT_FALSE(d);
            EXPECT_TRUE(d.error.contains(QLatin1String(k.reason), Qt::CaseInsensitive))
                << "reason: " << d.error.toStdString();
        }
    }
}

// ---- frames built by hand -------------------------------------------------------------------

const QColor Red(255, 0, 0), Green(0, 255, 0), Blue(0, 0, 255);

// A 2 x 2 frame in a 32 px cell is enlarged 16 times: each of its pixels is a quadrant.
void expectQuadrants(const QImage& img, QColor tl, QColor tr, QColor bl, std::optional<QColor> br)
{
    // The four corner pixels stand for the four quadrants. The tolerance of 1 is for
    // half-transparent colours, which can lose a step when they are premultiplied and divided
    // back.
    EXPECT_TRUE(near(img, 0, 0, tl, 1));
    EXPECT_TRUE(near(img, 31, 0, tr, 1));
    EXPECT_TRUE(near(img, 0, 31, bl, 1));
    if (br)
        EXPECT_TRUE(near(img, 31, 31, *br, 1));
    else
        EXPECT_TRUE(clear(img, 31, 31));
}

TEST_F(IconReader, SixteenBitAndBitfieldsFramesWithKnownPixels)
{
    // How a short channel widens to 8 bits: value * 255 / maximum, rounded. 0x4210 has 16 of 31 in
    // each channel, 131.6 and so 132. 0x8410 in 5-6-5 has 32 of 63 in green, 129.5 and so 130,
    // which is why the two greys differ in that channel.
    const QColor grey555(132, 132, 132), grey565(132, 130, 132), halfBlue(0, 0, 255, 128);
    const std::vector<quint32> m555{0x7c00, 0x03e0, 0x001f}, m565{0xf800, 0x07e0, 0x001f};
    const std::vector<quint32> m888{0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
    const QByteArray px555 = rows16({{0x7c00, 0x03e0}, {0x001f, 0x4210}});
    const QByteArray px565 = rows16({{0xf800, 0x07e0}, {0x001f, 0x8410}});
    const QByteArray px32 = rowsRgb({{Red, Green}, {halfBlue, QColor(9, 8, 7)}}, 32);
    // Two mask rows of 4 bytes each. 0x40 is binary 0100 0000: the second pixel from the left in
    // the first stored row, which is the bottom one, and so the lower right pixel is clear.
    const QByteArray opaque(8, 0), lastClear = QByteArray("\x40\0\0\0\0\0\0\0", 8);  // bottom row first
    const std::vector<quint32> mRgba{0x000000ff, 0x0000ff00, 0x00ff0000}, mRgbaA{0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000};
    // Written as whole 32-bit values. With red in the low byte, 0x80ff0000 is alpha 128 over full
    // blue, the same colour halfBlue describes. The next rows hold the same colours with a top
    // byte of 0, so there the mask must decide what is clear.
    const QByteArray pxRgba = rows32({{0xff0000ff, 0xff00ff00}, {0x80ff0000, 0xff070809}});
    const QByteArray pxRgbaNoAlpha = rows32({{0x000000ff, 0x0000ff00}, {0x00ff0000, 0x00070809}});
    // Ten bits for each channel. The last pixel, 0x20080200, has 512 of 1023 in all three fields:
    // 512 * 255 / 1023 = 127.6, which rounds to 128.
    const std::vector<quint32> m101010{0x3ff00000, 0x000ffc00, 0x000003ff};
    const QByteArray px101010 = rows32({{0x3ff00000, 0x000ffc00}, {0x000003ff, 0x20080200}});
    struct Case {
        const char* name;
        Dib dib;
        QColor tl, tr, bl;
        std::optional<QColor> br;  // nullopt: clear
    };
    // Two entries traced: in 4-4-4-4 the value 0x800f has alpha 8 of 15 and full blue, so alpha
    // 136. In 3-3-2 the value 0x92 has red 4 of 7 and green 4 of 7, both 146, and blue 2 of 3,
    // which is 170. A fourth mask gives a 16-bit frame real alpha, so 0x0000 in the 1-5-5-5 case
    // is clear although the mask rows are all zero.
    const Case cases[] = {
        {"16-bit 5-5-5", {2, 2, 16, 0, {}, px555, opaque}, Red, Green, Blue, grey555},
        {"16-bit with a clear pixel", {2, 2, 16, 0, {}, px555, lastClear}, Red, Green, Blue, std::nullopt},
        {"BITFIELDS 5-5-5", {2, 2, 16, 3, m555, px555, opaque}, Red, Green, Blue, grey555},
        {"BITFIELDS 5-6-5", {2, 2, 16, 3, m565, px565, opaque}, Red, Green, Blue, grey565},
        {"BITFIELDS 5-6-5, V5 header", {2, 2, 16, 3, m565, px565, lastClear, 124}, Red, Green, Blue, std::nullopt},
        {"BITFIELDS 5-6-5, V3 header", {2, 2, 16, 3, m565, px565, opaque, 56}, Red, Green, Blue, grey565},
        {"BITFIELDS 32-bit", {2, 2, 32, 3, m888, px32, opaque}, Red, Green, halfBlue, QColor(9, 8, 7)},
        {"BITFIELDS 32-bit, V5 header", {2, 2, 32, 3, m888, px32, opaque, 124}, Red, Green, halfBlue, QColor(9, 8, 7)},
        // Any masks that are each one run of bits and do not overlap.
        {"BITFIELDS 32-bit, red in the low byte", {2, 2, 32, 3, mRgba, pxRgba, opaque}, Red, Green, halfBlue, QColor(9, 8, 7)},
        {"BITFIELDS 32-bit, red in the low byte, V5 header", {2, 2, 32, 3, mRgbaA, pxRgba, opaque, 124}, Red, Green, halfBlue, QColor(9, 8, 7)},
        {"BITFIELDS 32-bit, alpha bits all zero", {2, 2, 32, 3, mRgba, pxRgbaNoAlpha, lastClear}, Red, Green, Blue, std::nullopt},
        {"BITFIELDS 32-bit, red in the top byte", {2, 2, 32, 3, {0xff000000, 0xff0000, 0xff00}, rows32({{0xff000000, 0x00ff0000}, {0x0000ff00, 0x09080700}}), opaque}, Red, Green, Blue, QColor(9, 8, 7)},
        {"BITFIELDS 32-bit, 10-10-10", {2, 2, 32, 3, m101010, px101010, opaque}, Red, Green, Blue, QColor(128, 128, 128)},
        {"BITFIELDS 32-bit, 10-10-10 with a clear pixel", {2, 2, 32, 3, m101010, px101010, lastClear}, Red, Green, Blue, std::nullopt},
        {"BITFIELDS 16-bit 5-6-5, blue high", {2, 2, 16, 3, {0x001f, 0x07e0, 0xf800}, rows16({{0x001f, 0x07e0}, {0xf800, 0x8410}}), opaque}, Red, Green, Blue, grey565},
        {"BITFIELDS 16-bit 4-4-4-4, V3 header", {2, 2, 16, 3, {0x0f00, 0x00f0, 0x000f, 0xf000}, rows16({{0xff00, 0xf0f0}, {0x800f, 0xf888}}), opaque, 56}, Red, Green, QColor(0, 0, 255, 136), QColor(136, 136, 136)},
        {"BITFIELDS 16-bit 1-5-5-5, V5 header", {2, 2, 16, 3, {0x7c00, 0x03e0, 0x001f, 0x8000}, rows16({{0xfc00, 0x83e0}, {0x801f, 0x0000}}), opaque, 124}, Red, Green, Blue, std::nullopt},
        {"BITFIELDS 16-bit 3-3-2", {2, 2, 16, 3, {0x00e0, 0x001c, 0x0003}, rows16({{0x00e0, 0x001c}, {0x0003, 0x0092}}), opaque}, Red, Green, Blue, QColor(146, 146, 170)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Decoded d = decodeBoth(iconOf({{k.dib.bytes(), 2, 2, k.dib.bpp}}));
        ASSERT_TRUE(d) << d.error.toStdString();
        expectQuadrants(d.image, k.tl, k.tr, k.bl, k.br);
        // The frame list has to report the depth as stored, 16 or 32, and not the depth of the
        // picture it was decoded into.
        ASSERT_EQ(d.frames.size(), 1);
        EXPECT_EQ(d.frames[0].depth, k.dib.bpp);
    }
}

TEST_F(IconReader, RefusesBitfieldsMasksThatAreNotRunsOrOverlap)
{
    struct Case {
        const char* name;
        int bpp;
        std::vector<quint32> masks;
        int headerSize;
        const char* reason;
    };
    // The broken bits, worked out: 0xf5 is 1111 0101, with holes in it; 0x003f and 0x07e0 share
    // bit 0x20; 0x1f0000 starts above the 16 bits of the pixel; 0xff800000 shares 0x800000 with
    // red; 0x8001 has its two bits at opposite ends.
    const Case cases[] = {
        {"a gap in blue", 32, {0xff0000, 0xff00, 0xf5}, 40, "the blue mask is not one run of bits"},
        {"red and green overlap", 32, {0xff0000, 0xffff00, 0xff}, 40, "the red and green masks overlap"},
        {"green and blue overlap", 16, {0xf800, 0x07e0, 0x003f}, 40, "the green and blue masks overlap"},
        {"no green", 16, {0xf800, 0, 0x001f}, 40, "the green mask is empty"},
        {"red past 16 bits", 16, {0x1f0000, 0x07e0, 0x001f}, 40, "the red mask lies outside a 16-bit pixel"},
        {"alpha over red", 32, {0xff0000, 0xff00, 0xff, 0xff800000}, 56, "the red and alpha masks overlap"},
        {"a gap in alpha", 16, {0x7c00, 0x03e0, 0x001f, 0x8001}, 124, "the alpha mask is not one run of bits"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The pixel values do not matter, as the masks have to be refused before any pixel is read
        // through them. The rows still have their full size, so the frame cannot fail for being
        // truncated instead.
        const QByteArray rows = k.bpp == 16 ? rows16({{0, 0}, {0, 0}}) : rows32({{0, 0}, {0, 0}});
        const Dib dib{2, 2, k.bpp, 3, k.masks, rows, QByteArray(8, 0), k.headerSize};
        const Decoded d = decodeBoth(iconOf({{dib.bytes(), 2, 2, k.bpp}}));
        ASSERT_FALSE(d);
        // The start and the end of the message are checked separately because the middle names the
        // masks and the depth, which differ from case to case. With a single frame, its own
        // problem and the reason for the whole file are the same text.
        EXPECT_TRUE(d.error.startsWith(QLatin1String("frame 1: BITFIELDS masks "))) << d.error.toStdString();
        EXPECT_TRUE(d.error.endsWith(QLatin1String(k.reason))) << d.error.toStdString();
        ASSERT_EQ(d.frames.size(), 1);
        EXPECT_EQ(d.frames[0].problem, d.error);
    }
    // The reason names the masks as the frame holds them.
    const Dib gap{2, 2, 32, 3, {0xff0000, 0xff00, 0xf5}, rows32({{0, 0}, {0, 0}}), QByteArray(8, 0)};
    // The one place where the full wording is pinned: masks in hexadecimal without leading zeros,
    // separated by slashes, then the depth and the fault.
    EXPECT_EQ(decodeBoth(iconOf({{gap.bytes(), 2, 2, 32}})).error,
              "frame 1: BITFIELDS masks ff0000/ff00/f5 of a 32-bit frame: the blue mask is not one run of bits");
}

TEST_F(IconReader, TrueColourFramesWithoutTheirMaskAreOpaque)
{
    struct Case {
        int bits;
        qsizetype stride;
    };
    // The stride is the length of a pixel row in bytes: 32 pixels of 3 bytes make 96, already a
    // multiple of 4, and of 4 bytes make 128. A 24-bit frame therefore ends after 40 + 32 * 96 =
    // 3112 bytes once its mask is gone.
    for (const Case k : {Case{24, 96}, Case{32, 128}}) {
        SCOPED_TRACE(k.bits);
        QByteArray b = iconBytes({bmp(pattern(A, B, C, false), k.bits)});
        const quint32 withoutMask = quint32(40 + 32 * k.stride);
        ASSERT_EQ(frameBytes(b, 0), withoutMask + 32 * 4);
        putLe32(b, entryAt(0) + 8, withoutMask);
        b.truncate(frameOffset(b, 0) + withoutMask);
        // With the alpha bytes zeroed as well, nothing is left that says what is transparent. The
        // reader must then show every pixel, not treat the zeros as a fully clear picture.
        if (k.bits == 32)  // no alpha either
            for (int i = 0; i < 32 * 32; ++i)
                b[frameOffset(b, 0) + 40 + 4 * i + 3] = 0;
        const Decoded d = decodeBoth(b);
        ASSERT_TRUE(d) << d.error.toStdString();
        EXPECT_TRUE(near(d.image, 0, 0, B));
        EXPECT_TRUE(near(d.image, 20, 5, C));
        EXPECT_TRUE(near(d.image, 10, 20, A));
        // Counts over the whole picture, including the band and the notch that were clear in the
        // drawing. That information went away with the mask, so those places have to be opaque
        // too.
        int seeThrough = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                seeThrough += qAlpha(d.image.pixel(x, y)) != 255;
        EXPECT_EQ(seeThrough, 0);
    }
    // A 16-bit frame without its mask, too.
    const Dib dib{2, 2, 16, 0, {}, rows16({{0x7c00, 0x03e0}, {0x001f, 0x001f}}), {}};
    const Decoded d = decodeBoth(iconOf({{dib.bytes(), 2, 2, 16}}));
    ASSERT_TRUE(d) << d.error.toStdString();
    expectQuadrants(d.image, Red, Green, Blue, Blue);
}

// A frame that cannot be read drops out of the ranking and the next best one is drawn. Its problem
// stays in the frame list, while the load itself succeeds.
TEST_F(IconReader, OneBadFrameDoesNotSinkTheFile)
{
    // Frames 16, 32, 48 in this order; at a 32 px cell the 32 is best, then the 48 halved,
    // then the 16 doubled.
    const QByteArray good = iconBytes({bmp(solid(16, 16, C16), 32), bmp(solid(32, 32, C32), 32),
                                       bmp(solid(48, 48, C48), 32)});
    // Offsets are taken from the undamaged icon, so a case can change directory fields first and
    // still find the frame's real place.
    auto at = [&](int frame, int field) { return qsizetype(frameOffset(good, frame)) + field; };
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
        QColor want;
        int chosen;             // 0-based frame that is drawn
        int bad;                // 0-based frame with a problem
        const char* problem;
    };
    // Faults are found at two stages. A wrong offset or size shows in the directory, and a bad
    // header or missing pixels show in the frame. In "32's pixels are cut" 100 bytes hold the
    // 40-byte header and just 60 of the 4096 bytes of pixels. The last case expects a problem to
    // be listed for a frame that was not needed at all.
    const Case cases[] = {
        {"32 lies outside the file", [&](QByteArray& b) { putLe32(b, entryAt(1) + 12, 0xfffff000u); }, C48, 2, 1, "outside the file"},
        {"32 has no data", [&](QByteArray& b) { putLe32(b, entryAt(1) + 8, 0); }, C48, 2, 1, "no data"},
        {"32 has a header of nonsense", [&](QByteArray& b) { putLe32(b, at(1, 4), 0); }, C48, 2, 1, "make no sense"},
        {"32 is not a bitmap", [&](QByteArray& b) { b.replace(at(1, 0), 8, "XXXXXXXX"); }, C48, 2, 1, "neither"},
        {"32's pixels are cut", [&](QByteArray& b) { putLe32(b, entryAt(1) + 8, 100); }, C48, 2, 1, "truncated"},
        {"32 has a depth of 7", [&](QByteArray& b) { putLe16(b, at(1, 14), 7); }, C48, 2, 1, "bit depth"},
        {"16 and 32 are bad", [&](QByteArray& b) { putLe16(b, at(1, 14), 7); putLe32(b, entryAt(0) + 8, 0); }, C48, 2, 1, "bit depth"},
        {"32 and 48 are bad", [&](QByteArray& b) { putLe16(b, at(1, 14), 7); putLe16(b, at(2, 14), 7); }, C16, 0, 1, "bit depth"},
        {"48 is bad, but not needed", [&](QByteArray& b) { putLe32(b, entryAt(2) + 12, 0xfffff000u); }, C32, 1, 2, "outside the file"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray b = good;
        k.damage(b);
        const Decoded d = decodeBoth(b);
        ASSERT_TRUE(d) << d.error.toStdString();
        EXPECT_TRUE(near(d.image, 16, 16, k.want));
        // The corners as well as the centre: the replacement frame has to fill the cell, as the 48
        // does when scaled down to 32 and the 16 when doubled.
        EXPECT_TRUE(near(d.image, 0, 0, k.want));
        EXPECT_TRUE(near(d.image, 31, 31, k.want));
        ASSERT_EQ(d.frames.size(), 3);
        // Exactly one frame may carry the mark, so the frames that were tried and given up must
        // not keep it.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(d.frames[i].chosen, i == k.chosen) << "frame " << i;
        EXPECT_TRUE(d.frames[k.bad].problem.contains(QLatin1String(k.problem))) << d.frames[k.bad].problem.toStdString();
        EXPECT_TRUE(d.frames[k.chosen].problem.isEmpty());
    }
}

TEST_F(IconReader, PngFramesWhoseDirectorySizeIsShort)
{
    const QByteArray stream = pngFrame(pattern(A, B, C, true));
    const QByteArray other = bmp32Frame(solid(16, 16, C16));
    struct Case {
        const char* name;
        int shortBy;
        bool pngFirst;  // another frame follows the PNG in the file
    };
    // 12 bytes are the whole IEND chunk, 4 of them its CRC, and 30 bytes reach 18 bytes into what
    // comes before. The end of the stream must be found by walking its chunks, not by trusting the
    // size in the directory, and the case with a frame behind it shows that reading on stops at
    // IEND.
    const Case cases[] = {
        {"a byte short", 1, false},   {"its CRC short", 4, false},    {"its IEND short", 12, false},
        {"30 bytes short", 30, false}, {"short, frame follows", 4, true}, {"IEND short, frame follows", 12, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // At the default cell of 32 the PNG is an exact fit and the 16 px bitmap is not, so a
        // result from the bitmap would mean the PNG had been given up.
        std::vector<Listed> frames{{other, 16, 16, 32}, {stream, 32, 32, 32}};
        if (k.pngFirst)
            std::swap(frames[0], frames[1]);
        QByteArray b = iconOf(frames);
        const int png = k.pngFirst ? 0 : 1;
        // Only the number in the directory shrinks; the bytes of the stream are all still in the
        // file.
        putLe32(b, entryAt(png) + 8, frameBytes(b, png) - quint32(k.shortBy));
        if (k.pngFirst) {  // the bitmap stays where it is
            putLe32(b, entryAt(1) + 12, frameOffset(b, 1));
        }
        const Decoded d = decodeBoth(b);
        ASSERT_TRUE(d) << d.error.toStdString();
        EXPECT_TRUE(near(d.image, 0, 0, B));
        EXPECT_TRUE(near(d.image, 24, 20, Semi, 2));
        EXPECT_TRUE(clear(d.image, 30, 3));
        EXPECT_TRUE(d.frames[png].chosen);
        EXPECT_TRUE(d.frames[png].png);
    }
}

// The directory has one byte for each side and may be wrong, or 0 for 256. For bitmaps the frame's
// own header gives the size, both for the ranking and for the drawing.
TEST_F(IconReader, TheBitmapHeaderDecidesTheSize)
{
    const QImage frame48 = noise(48, 48, 48);
    const QByteArray b48 = bmp32Frame(frame48);
    const QByteArray b32 = bmp32Frame(solid(32, 32, C32));
    struct Case {
        const char* name;
        std::vector<Listed> frames;
        int cell;
        int chosen;
    };
    // "0 over a 48 header, beside a 32" shows why the ranking needs the header: if the 0 were
    // believed, the frame would count as 256 px. In "16 over a 48 header" belief in the directory
    // would make the 32 the larger frame and the 48 would not be drawn.
    const std::vector<Case> cases = {
        {"0 over a 48 header, alone", {{b48, 0, 0, 32}}, 48, 0},
        {"0 over a 48 header, beside a 32", {{b32, 32, 32, 32}, {b48, 0, 0, 32}}, 48, 1},
        {"0 over a 48 header, at a 32 cell", {{b48, 0, 0, 32}, {b32, 32, 32, 32}}, 32, 1},
        {"16 over a 48 header", {{b32, 32, 32, 32}, {b48, 16, 16, 32}}, 48, 1},
        {"128 over a 48 header", {{b48, 128, 128, 32}, {b32, 32, 32, 32}}, 48, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Decoded d = decodeBoth(iconOf(k.frames), k.cell);
        ASSERT_TRUE(d) << d.error.toStdString();
        EXPECT_TRUE(d.frames[k.chosen].chosen);
        // In each case the expected frame is as large as the cell, so its reported width can be
        // compared with the cell. The width has to be the header's, not the directory's.
        EXPECT_EQ(d.frames[k.chosen].width, k.cell);
        if (k.cell == 48) {  // the 48 frame, exactly
            int wrong = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x)
                    wrong += d.image.pixel(x, y) != frame48.pixel(x, y);
            EXPECT_EQ(wrong, 0);
        } else {
            EXPECT_TRUE(near(d.image, 16, 16, C32));
        }
    }
    // A header narrower than the directory says: drawn at the header's size.
    QByteArray b = iconBytes({bmp(solid(32, 32, B), 4)});
    // The width drops to 4 while the height stays 32, so the long side still fits the cell
    // exactly. The frame covers columns (32 - 4) / 2 = 14 to 17: (15, 16) lies in it and (0, 16)
    // in the clear part.
    putLe32(b, Bmp0 + 4, 4);
    const Decoded d = decodeBoth(b);
    ASSERT_TRUE(d) << d.error.toStdString();
    EXPECT_EQ(d.frames[0].width, 4);
    EXPECT_TRUE(near(d.image, 15, 16, B));
    EXPECT_TRUE(clear(d.image, 0, 16));
}

// A frame for the ranking: w x h at `bpp` bits (palette, rows and mask all zero), or a PNG
// stream when bpp is 0.
struct Ranked {
    int w;
    int h;
    int bpp;
};
// Builds a frame of the right shape with no regard for its picture, as the ranking test looks only
// at which frame was chosen. PNG frames are listed with a depth of 32.
Listed rankedFrame(const Ranked& f)
{
    if (f.bpp == 0)
        return {pngFrame(solid(f.w, f.h, A)), f.w, f.h, 32};
    Dib dib{f.w, f.h, f.bpp, 0, {}, {}, {}};
    // A palette entry takes 4 bytes, so 4 bits need 4 << 4 = 64 bytes and 8 bits need 1024. The
    // palette is put at the front of the rows, since it lies directly between the header and the
    // pixels. Above 8 bits there is none.
    const qsizetype palette = f.bpp <= 8 ? qsizetype(4) << f.bpp : 0;
    // Rows are padded to whole 32-bit words: 32 pixels of 4 bits are 128 bits, (128 + 31) / 32 * 4
    // = 16 bytes. The mask follows the same rule with 1 bit a pixel, so 48 pixels take 8 bytes.
    // Without the padding the frame would be refused as truncated.
    dib.rows = QByteArray(palette + qsizetype((f.w * f.bpp + 31) / 32 * 4) * f.h, '\0');
    dib.andMask = QByteArray(qsizetype((f.w + 31) / 32 * 4) * f.h, '\0');
    return {dib.bytes(), f.w, f.h, f.bpp};
}

// The order of the criteria, each deciding only when those before it are equal: size against the
// target, then depth, then a square shape, then the place in the directory.
TEST_F(IconReader, RanksTheFrameWithTheMostDetailForTheTarget)
{
    // (frames, target size) -> the frame drawn. The target is the cell at a pixel ratio, or a
    // thumbnail's size: one rule for both.
    struct Case {
        const char* name;
        std::vector<Ranked> frames;
        int cell;
        qreal dpr;
        int chosen;  // 0-based, in directory order
    };
    const Ranked s16{16, 16, 32}, s24{24, 24, 32}, s32{32, 32, 32}, s48{48, 48, 32}, p256{256, 256, 0};
    // Some cases traced: 16 at 1.5 asks for 24 and takes the 32, though a larger 48 is there; 32
    // at 1.25 asks for 40 and takes the 48; 32 at 1.5 asks for 48, and with nothing that large the
    // 32 wins over a 16 that would triple exactly. In "long side is the size" a 48 x 32 frame
    // counts as 48, so it is nearer to 32 than the 64 but not an exact fit.
    const std::vector<Case> cases = {
        {"exact", {s16, s32, s48}, 32, 1.0, 1},
        {"exact, listed last", {s48, s16, s32}, 32, 1.0, 2},
        {"nearest larger, scaled down", {s16, s48, p256}, 32, 1.0, 1},
        {"nearest larger, not the largest", {p256, s48, s32}, 40, 1.0, 1},
        {"larger before a smaller one doubled", {s16, s32, s48, p256}, 32, 2.0, 3},
        {"larger before a smaller one tripled", {s16, s32, s48}, 16, 1.5, 1},
        {"largest smaller, not doubled 16", {s16, s32}, 32, 1.5, 1},
        {"largest smaller, not doubled 32", {s16, s32, s48}, 32, 2.0, 2},
        {"largest smaller, enlarged by a whole factor", {s16, s32}, 32, 2.0, 1},
        {"only smaller, far off", {s16, s24}, 300, 1.0, 1},
        {"only larger", {p256, s48}, 16, 1.0, 1},
        {"at 1.25", {s16, s32, s48}, 32, 1.25, 2},
        {"at 3", {s16, s32, s48, p256}, 32, 3.0, 3},
        {"thumbnail 128", {s16, s32, s48, p256}, 128, 1.0, 3},
        {"thumbnail 256", {s16, s32, s48, p256}, 256, 1.0, 3},
        {"thumbnail 512, nothing larger", {s16, s32, s48, p256}, 512, 1.0, 3},
        {"thumbnail 64 of bitmaps", {s16, s24, s32}, 64, 1.0, 2},
        {"more colours first", {{32, 32, 4}, {32, 32, 8}, {32, 32, 24}}, 32, 1.0, 2},
        {"more colours first, 1 and 4", {{32, 32, 4}, {32, 32, 1}}, 32, 1.0, 0},
        {"PNG's depth counts", {{32, 32, 8}, {32, 32, 0}}, 32, 1.0, 1},
        {"colours among larger frames", {{48, 48, 4}, {48, 48, 32}, {64, 64, 32}}, 32, 1.0, 1},
        {"colours among smaller frames", {{24, 24, 32}, {16, 16, 32}, {24, 24, 8}}, 32, 1.0, 0},
        {"size before colours", {{48, 48, 32}, {32, 32, 4}}, 32, 1.0, 1},
        {"square before not square", {{32, 16, 32}, {32, 32, 32}}, 32, 1.0, 1},
        {"square before not square, larger", {{48, 24, 32}, {48, 48, 32}}, 32, 1.0, 1},
        {"colours before shape", {{32, 16, 32}, {32, 32, 8}}, 32, 1.0, 0},
        {"long side is the size", {{48, 32, 32}, {64, 64, 32}}, 32, 1.0, 0},
        {"equal frames: the first", {s32, s32}, 32, 1.0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.name << ": cell " << k.cell << " at dpr " << k.dpr);
        std::vector<Listed> frames;
        for (const Ranked& f : k.frames)
            frames.push_back(rankedFrame(f));
        const Decoded d = decodeBoth(iconOf(frames), k.cell, k.dpr);
        ASSERT_TRUE(d) << d.error.toStdString();
        ASSERT_EQ(d.frames.size(), qsizetype(k.frames.size()));
        for (int i = 0; i < int(k.frames.size()); ++i)
            EXPECT_EQ(d.frames[i].chosen, i == k.chosen) << "frame " << i;
    }
}

TEST_F(IconReader, CursorsAndWholeImagesUnderAnIconName)
{
    QByteArray cursor = iconBytes({bmp(pattern(A, B, C, true), 32)});
    // Type 2 in the header makes the file a cursor. The layout is otherwise that of an icon,
    // except that two fields of each entry hold the hot spot.
    putLe16(cursor, 2, 2);
    putLe16(cursor, entryAt(0) + 4, 5);   // hot spot x
    putLe16(cursor, entryAt(0) + 6, 31);  // hot spot y, where an icon has its bit count
    // The hot spots are chosen to mislead: the 4-bit frame gets 31 and the 32-bit frame gets 1
    // where an icon has its bit count. A reader that took these for depths would draw the red
    // frame instead of the blue one.
    QByteArray twoCursor = iconBytes({bmp(solid(32, 32, Red), 4), bmp(solid(32, 32, Blue), 32)});
    putLe16(twoCursor, 2, 2);
    putLe16(twoCursor, entryAt(0) + 6, 31);
    putLe16(twoCursor, entryAt(1) + 6, 1);

    const Dib bottomUp{2, 2, 24, 0, {}, rowsRgb({{Red, Green}, {Blue, A}}, 24), {}, 40, false};
    // A negative height means the first stored row is the top one, and the rows are written in
    // that order. The picture must come out the same as bottomUp. Inside an icon a negative height
    // is refused, as the "height negative" damage shows.
    const Dib topDown{2, -2, 24, 0, {}, rowsRgb({{Red, Green}, {Blue, A}}, 24, true), {}, 40, false};
    Dib bmp565{2, 2, 16, 3, {0xf800, 0x07e0, 0x001f}, rows16({{0xf800, 0x07e0}, {0x001f, 0x001f}}), {}, 40, false};
    struct Case {
        const char* name;
        QByteArray bytes;
        std::function<void(const Decoded&)> check;
    };
    const Case cases[] = {
        {"cursor", cursor, [](const Decoded& d) { EXPECT_TRUE(near(d.image, 0, 0, B)); EXPECT_TRUE(near(d.image, 24, 20, Semi, 2)); EXPECT_TRUE(clear(d.image, 30, 3)); EXPECT_EQ(d.frames[0].depth, 32); }},
        {"cursor, most colours", twoCursor, [](const Decoded& d) { EXPECT_TRUE(near(d.image, 16, 16, Blue)); }},
        {"PNG file", imageFile(pattern(A, B, C, true), "PNG"), [](const Decoded& d) { EXPECT_TRUE(near(d.image, 0, 0, B)); EXPECT_TRUE(near(d.image, 24, 20, Semi, 2)); EXPECT_TRUE(clear(d.image, 30, 3)); EXPECT_TRUE(d.frames[0].png); }},
        {"PNG file, 16 px", imageFile(solid(16, 16, C16), "PNG"), [](const Decoded& d) { EXPECT_TRUE(near(d.image, 0, 0, C16)); EXPECT_TRUE(near(d.image, 31, 31, C16)); }},
        {"PNG file, 300 px", imageFile(solid(300, 300, C48), "PNG"), [](const Decoded& d) { EXPECT_TRUE(near(d.image, 0, 0, C48)); EXPECT_TRUE(near(d.image, 31, 31, C48)); }},
        {"BMP file from Qt", imageFile(pattern(A, B, C, false), "BMP"), [](const Decoded& d) { EXPECT_TRUE(near(d.image, 0, 0, B)); EXPECT_TRUE(near(d.image, 20, 5, C)); EXPECT_TRUE(near(d.image, 20, 26, A)); }},
        {"BMP file, bottom-up", bmpFile(bottomUp), [](const Decoded& d) { expectQuadrants(d.image, Red, Green, Blue, A); }},
        {"BMP file, top-down", bmpFile(topDown), [](const Decoded& d) { expectQuadrants(d.image, Red, Green, Blue, A); }},
        {"BMP file, 5-6-5", bmpFile(bmp565), [](const Decoded& d) { expectQuadrants(d.image, Red, Green, Blue, Blue); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Both ratios must load and mark a frame as chosen, but the pixel checks use coordinates
        // of a 32 px picture and so run only at 1.0.
        for (qreal dpr : {1.0, 2.0}) {
            const Decoded d = decodeBoth(k.bytes, 32, dpr);
            ASSERT_TRUE(d) << d.error.toStdString();
            ASSERT_FALSE(d.frames.isEmpty());
            EXPECT_TRUE(std::any_of(d.frames.begin(), d.frames.end(), [](const auto& f) { return f.chosen; }));
            if (dpr == 1.0)
                k.check(d);
        }
    }
}

// At the five ratios the cell of 32 is 32, 40, 48, 64 and 96 pixels wide. Whether the frame is
// copied, enlarged or reduced, a square icon has to reach all four edges without a clear border.
TEST_F(IconReader, FillsTheCellAtEveryRatio)
{
    const QColor fill(120, 60, 200);
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    const std::vector<Case> cases = {
        {"16 only", {bmp(solid(16, 16, fill), 32)}},
        {"24 only", {bmp(solid(24, 24, fill), 8)}},
        {"48 only", {bmp(solid(48, 48, fill), 32)}},
        {"16, 32, 48", {bmp(solid(16, 16, fill), 32), bmp(solid(32, 32, fill), 32), bmp(solid(48, 48, fill), 32)}},
        {"256 PNG only", {png(solid(256, 256, fill))}},
    };
    for (const Case& k : cases) {
        const QByteArray icon = iconBytes(k.frames);
        for (qreal dpr : {1.0, 1.25, 1.5, 2.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << k.name << " at dpr " << dpr);
            const Decoded d = decodeBoth(icon, 32, dpr);
            ASSERT_TRUE(d) << d.error.toStdString();
            int off = 0;
            // Every pixel is checked, because smooth scaling that mixes in clear pixels from
            // outside the frame would show only along the edges. The tolerance of 2 allows for
            // rounding in the scaler.
            for (int y = 0; y < d.image.height(); ++y)
                for (int x = 0; x < d.image.width(); ++x)
                    off += !bool(near(d.image, x, y, fill, 2));
            EXPECT_EQ(off, 0);
        }
    }
}

// The target is 64 pixels and no frame is that large. The 48 wins as the largest one, although
// doubling the 32 would give an exact and crisp fit.
TEST_F(IconReader, AtRatioTwoASixteenThirtyTwoFortyEightSetIsTheFortyEightScaledSmoothly)
{
    const QImage f48 = noise(48, 48, 48);
    const QByteArray icon = iconBytes({bmp(noise(16, 16, 16), 32), bmp(noise(32, 32, 32), 32), bmp(f48, 32)});
    const Decoded d = decodeBoth(icon, 32, 2.0);
    ASSERT_TRUE(d) << d.error.toStdString();
    ASSERT_EQ(d.image.size(), QSize(64, 64));
    // The expected picture uses Qt's own scaler on the premultiplied frame. The second conversion
    // makes sure that the format is the same again, since scaled() may return another one and the
    // raw pixels are compared below.
    const QImage want = f48.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            wrong += d.image.pixel(x, y) != want.pixel(x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(d.frames[2].chosen);
    EXPECT_FALSE(d.frames[1].chosen);
}

TEST_F(IconReader, AtRatioOneAndAHalfASixteenThirtyTwoSetIsTheThirtyTwoScaledSmoothly)
{
    // Tripling the 16 would lose what only the 32 frame draws (a label, a fine line).
    const QImage f32 = noise(32, 32, 32);
    const QByteArray icon = iconBytes({bmp(noise(16, 16, 16), 32), bmp(f32, 32)});
    // 32 * 1.5 = 48, which is exactly three times the 16 px frame and one and a half times the 32
    // px one.
    const Decoded d = decodeBoth(icon, 32, 1.5);
    ASSERT_TRUE(d) << d.error.toStdString();
    ASSERT_EQ(d.image.size(), QSize(48, 48));
    const QImage want = f32.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            wrong += d.image.pixel(x, y) != want.pixel(x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(d.frames[1].chosen);
}

TEST_F(IconReader, EnlargesSmoothlyWhenNoWholeFactorFits)
{
    // Four coloured quadrants: the corners keep their colours, the seams blend.
    QImage quads(24, 24, QImage::Format_ARGB32);
    // The seams run through the middle of the frame, between pixels 11 and 12 in both directions.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            quads.setPixelColor(x, y, y < 12 ? (x < 12 ? Red : Green) : (x < 12 ? Blue : A));
    // The targets are 32 and 64 pixels for a frame of 24, factors of 1.33 and 2.67, so neither can
    // be done by repeating whole pixels.
    for (qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        const Decoded d = decodeBoth(iconBytes({bmp(quads, 32)}), 32, dpr);
        ASSERT_TRUE(d) << d.error.toStdString();
        const int px = d.image.width();
        EXPECT_TRUE(near(d.image, 1, 1, Red, 2));
        EXPECT_TRUE(near(d.image, px - 2, 1, Green, 2));
        EXPECT_TRUE(near(d.image, 1, px - 2, Blue, 2));
        EXPECT_TRUE(near(d.image, px - 2, px - 2, A, 2));
        int blended = 0;
        for (int x = 0; x < px; ++x) {
            // Row px / 4 lies in the upper half, where the frame has only red and green. Any other
            // colour in it must come from blending across the seam, and at least one such pixel
            // has to exist. Alpha must stay at 255 along the row, so nothing blends with the clear
            // outside.
            const QColor c = d.image.pixelColor(x, px / 4);
            blended += c != Red && c != Green;
            EXPECT_EQ(c.alpha(), 255);
        }
        EXPECT_GT(blended, 0);
    }
}

TEST_F(IconReader, NamesWhatAForeignFileLooksLikeOnlyWhenItKnows)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;    // the reason contains this
        const char* notThis;   // and not this
    };
    // Lengths are given for the literals with zero bytes in them, as a QByteArray made from a
    // plain literal ends at the first zero. The Latin-1 literal is split after \xdf because the
    // following "e" would otherwise be taken as another hexadecimal digit. Those bytes are not
    // valid UTF-8, so they must not be called text.
    const Case cases[] = {
        {"GIF", QByteArray("GIF89a\x20\0\x20\0\xf7\0\0", 13) + QByteArray(200, '\0'), "a GIF image", "text"},
        {"JPEG", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + QByteArray(100, '\x01'), "a JPEG image", "text"},
        {"0xFF bytes", QByteArray(500, '\xff'), "not an icon", "text"},
        {"binary", QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8), "not an icon", "text"},
        {"text", "Hello, world.\nSecond line.\n", "looks like text", "GIF"},
        {"UTF-8 text", "Grüße aus Köln\n", "looks like text", "GIF"},
        {"Latin-1 bytes", "Gr\xfc\xdf" "e aus K\xf6ln\n", "not an icon", "text"},
        {"animated cursor", QByteArray("RIFF\x10\0\0\0ACONanih", 16) + QByteArray(40, '\0'), "animated cursor", "text"},
        {"icon of type 9", QByteArray("\0\0\x09\0\x01\0", 6) + QByteArray(40, '\0'), "type 9", "text"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Decoded d = decodeBoth(k.bytes);
        ASSERT_FALSE(d);
        // Both sides are checked: the reason has to name the kind when the bytes show it, and must
        // not offer a kind they do not support. Five hundred 0xFF bytes, for example, share just
        // the first byte with a JPEG image.
        EXPECT_TRUE(d.error.contains(QString::fromUtf8(k.reason))) << d.error.toStdString();
        EXPECT_FALSE(d.error.contains(QString::fromUtf8(k.notThis))) << d.error.toStdString();
    }
}

TEST_F(IconReader, TheLoadFailureCarriesTheReasonAndAPictureItsFrames)
{
    const QString good = makeIcon("three.ico", {bmp(solid(32, 32, C32), 32), bmp(solid(16, 16, C16), 8),
                                                png(solid(256, 256, C256))});
    // Follows the reader's results one level up: LoadPicture has to carry the frame list with the
    // picture, and on failure pass on the reader's reason unchanged.
    const rt::Picture picture = rt::LoadPicture(good);
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(picture.frames().size(), 3);
    EXPECT_TRUE(picture.frames()[0].chosen);
    EXPECT_FALSE(picture.frames()[1].chosen);
    EXPECT_EQ(picture.frames()[2].width, 256);
    EXPECT_TRUE(picture.frames()[2].png);
    // The summary keeps the directory's order, gives the depth for bitmaps and says PNG for PNG
    // frames. The expected text is UTF-8, as it contains a multiplication sign and a middle dot.
    EXPECT_EQ(picture.framesText(), QString::fromUtf8("32×32 32-bit · 16×16 8-bit · 256×256 PNG"));

    QByteArray b = readAll(good);
    // Moves the second frame's offset far outside the file. It was not the one drawn, so the load
    // still succeeds and the summary marks that frame as unreadable. Messages count frames from 1,
    // so index 1 is "frame 2".
    putLe32(b, entryAt(1) + 12, 0xfffff000u);
    const rt::Picture partly = rt::LoadPicture(writeFile("partly.ico", b));
    EXPECT_EQ(partly.framesText(), QString::fromUtf8("32×32 32-bit · 16×16 8-bit (unreadable) · 256×256 PNG"));
    EXPECT_TRUE(partly.frames()[1].problem.contains("frame 2: lies outside the file"));

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The first entry starts from b, in which one frame is already outside, and moves all three
    // there, so no frame is left to fall back on.
    const Case bad[] = {
        {"every frame outside", [&] { QByteArray x = b; for (int i = 0; i < 3; ++i) putLe32(x, entryAt(i) + 12, 0xfffff000u); return x; }()},
        {"text", "This is not an icon.\n"},
        {"empty", ""},
    };
    for (const Case& k : bad) {
        SCOPED_TRACE(k.name);
        const QString file = writeFile(QStringLiteral("bad-%1.ico").arg(QLatin1String(k.name)), k.bytes);
        const QString reason = readIconFile(file).error;
        ASSERT_FALSE(reason.isEmpty());
        // Only rt::Error is caught, so a load that returns normally is recorded as a failure, and
        // an exception of another type ends the test as failed.
        try {
            rt::LoadPicture(file);
            ADD_FAILURE() << "loaded";
        } catch (const rt::Error& e) {
            EXPECT_EQ(e.reason(), reason);
        }
    }
    EXPECT_TRUE(rt::Picture().frames().isEmpty());
}

// Read calls this process has made so far.
std::optional<qint64> readCallsSoFar()
{
    // The kernel's counters for the whole process, so reads by any other thread would be counted
    // as well. Looking at the file costs reads of its own, which the caller has to take off. The
    // result is empty where the file cannot be read.
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscr:"))
            return line.mid(6).trimmed().toLongLong();
    return std::nullopt;
}

TEST_F(IconReader, ReadsASmallFileWithOneCallAndALargeOneByRanges)
{
    // The two icons differ in the 256 px frame: a solid colour compresses to very little, while
    // noise hardly compresses at all. This puts them on the two sides of WholeFileBytes, which the
    // assertions below confirm.
    const QString small = makeIcon("small.ico", {bmp(noise(16, 16, 1), 32), bmp(noise(32, 32, 2), 32),
                                                 bmp(noise(48, 48, 3), 32), png(solid(256, 256, C256))});
    const QString large = makeIcon("large.ico", {bmp(noise(16, 16, 1), 32), bmp(noise(32, 32, 2), 32),
                                                 bmp(noise(48, 48, 3), 32), png(noise(256, 256, 4))});
    ASSERT_LE(QFileInfo(small).size(), rt::ico::WholeFileBytes);
    ASSERT_GT(QFileInfo(large).size(), rt::ico::WholeFileBytes);
    // What the samples cost by themselves.
    const auto a = readCallsSoFar(), b = readCallsSoFar();
    if (!a || !b)
        GTEST_SKIP() << "no /proc/self/io";
    // Two samples in a row, with nothing between them, differ by what one sample costs. The same
    // amount lies between the samples around a read and is subtracted there.
    const qint64 sampling = *b - *a;
    struct Case {
        QString file;
        int cell;
        qint64 atMost;
        qint64 atLeast;
    };
    // For the small file both limits are 1, so it must be read with exactly one call whichever
    // frame is drawn. The large file has a range, as it depends on whether the chosen frame came
    // in with an earlier read. The lower limits show that the counting works.
    const Case cases[] = {
        {small, 32, 1, 1}, {small, 100, 1, 1},
        // Header, directory, the frames' heads, and the frame drawn unless it was among them.
        {large, 32, 3, 2}, {large, 100, 4, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.file.toStdString() << " at " << k.cell);
        const auto before = readCallsSoFar();
        const Decoded d = readIconFile(k.file, k.cell);
        const auto after = readCallsSoFar();
        ASSERT_TRUE(d) << d.error.toStdString();
        const qint64 calls = *after - *before - sampling;
        EXPECT_LE(calls, k.atMost);
        EXPECT_GE(calls, k.atLeast);
    }
}

// A thread's whole-file buffer given back between reads, or while another thread reads into
// its own, changes no picture: small and large files, listed or not, and fingerprints.
TEST_F(IconReader, ReadBuffersGivenBackChangeNoPicture)
{
    // One file below the whole-file limit and one above it, so both ways of reading are exercised.
    // Each is read with and without the frame list, which makes four expected results.
    const QString small = makeIcon("small.ico", {bmp(noise(16, 16, 1), 32), bmp(noise(32, 32, 2), 32)});
    const QString large = makeIcon("large.ico", {bmp(noise(32, 32, 3), 32), png(noise(256, 256, 4))});
    ASSERT_LE(QFileInfo(small).size(), rt::ico::WholeFileBytes);
    ASSERT_GT(QFileInfo(large).size(), rt::ico::WholeFileBytes);
    struct Expected {
        QByteArray native;
        bool listed;
        QImage image;
        quint64 content;
    };
    std::vector<Expected> expected;
    for (const QString& file : {small, large})
        for (const bool listed : {false, true}) {
            const QByteArray native = QFile::encodeName(file);
            // The last argument asks for the fingerprint in content. These results, read before
            // any buffer is given back, are what all later reads are compared with.
            const Decoded d = rt::ico::readIconFile(native, 32, 1.0, listed, true);
            ASSERT_TRUE(d) << d.error.toStdString();
            expected.push_back({native, listed, d.image, d.content});
        }
    // Given back between two reads of this thread.
    for (const Expected& e : expected) {
        rt::ico::releaseReadBuffers();
        const Decoded d = rt::ico::readIconFile(e.native, 32, 1.0, e.listed, true);
        EXPECT_EQ(d.image, e.image);
        EXPECT_EQ(d.content, e.content);
        // Both branches come to e.content, which is 0 for the large file, as that has no
        // fingerprint.
        EXPECT_EQ(rt::ico::fileFingerprint(e.native), e.listed || e.content ? e.content : 0u);
    }
    // Given back again and again while other threads read.
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            // 150 rounds over four results in three threads make 1800 reads, while the fourth
            // thread gives buffers back the whole time.
            for (int round = 0; round < 150; ++round)
                for (const Expected& e : expected) {
                    const Decoded d = rt::ico::readIconFile(e.native, 32, 1.0, e.listed, true);
                    if (d.image != e.image || d.content != e.content)
                        ++wrong;
                }
        });
    std::thread releasing([&] {
        while (!done)
            rt::ico::releaseReadBuffers();
    });
    for (std::thread& r : readers)
        r.join();
    // The readers are joined first, so that buffers are being given back for as long as anyone
    // reads. The flag has to be set before the last join, or the releasing thread would not end.
    done = true;
    releasing.join();
    EXPECT_EQ(wrong, 0);
}

// What a read gives as its fingerprint is what reading the file again gives, until a byte of
// it changes; only small regular files have one.
TEST_F(IconReader, TheFingerprintOfWhatWasReadIsTheFilesUntilItsBytesChange)
{
    const QString good = makeIcon("good.ico", {bmp(noise(32, 32, 7), 32)});
    const QString large = makeIcon("large.ico", {bmp(noise(16, 16, 1), 32), png(noise(256, 256, 4))});
    ASSERT_GT(QFileInfo(large).size(), rt::ico::WholeFileBytes);
    const QString bad = path("bad.ico");
    const QString empty = path("empty.ico");
    for (const auto& [file, bytes] : {std::pair{bad, QByteArray("not an icon")}, std::pair{empty, QByteArray()}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    struct Case {
        QString file;
        bool known;
    };
    // A fingerprint belongs to the bytes and not to the picture: a file that is no icon has one,
    // and so does an empty file, for which it must still differ from 0. Zero means that there is
    // none, as for the file above the whole-file limit.
    const Case cases[] = {{good, true}, {bad, true}, {empty, true}, {large, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file.toStdString());
        const QByteArray native = QFile::encodeName(k.file);
        for (const bool listed : {false, true}) {
            const Decoded d = rt::ico::readIconFile(native, 32, 1.0, listed, true);
            EXPECT_EQ(d.content != 0, k.known);
            // Two routes to the same number: taken along with a decode, or computed by reading the
            // file just for it. They have to agree so that a stored value can be compared later
            // without decoding.
            EXPECT_EQ(rt::ico::fileFingerprint(native), d.content);
            // Not asked for: none.
            EXPECT_EQ(rt::ico::readIconFile(native, 32, 1.0, listed).content, 0u);
        }
    }
    // One byte changed, the size the same: another fingerprint.
    const QByteArray native = QFile::encodeName(good);
    const quint64 before = rt::ico::fileFingerprint(native);
    {
        // The inner block closes the file, and so flushes the changed byte, before the fingerprint
        // is taken again. peek() leaves the position where it is, so the write replaces the last
        // byte and does not add one. Flipping its lowest bit always gives a different value.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(f.size() - 1));
        const char last = f.peek(1).at(0);
        ASSERT_EQ(f.write(QByteArray(1, char(last ^ 1))), 1);
    }
    EXPECT_NE(rt::ico::fileFingerprint(native), before);
    EXPECT_EQ(rt::ico::fileFingerprint(native), rt::ico::readIconFile(native, 32, 1.0, false, true).content);
}

// Whatever is not a small regular file has no fingerprint, and looking never blocks.
TEST_F(IconReader, NothingButARegularFileIsReadForItsFingerprint)
{
    // The link is the case to note: readIconFile follows a link to a regular file and loads it,
    // but fileFingerprint gives 0 for the same name. Were /dev/zero or the FIFO read, the call
    // would not come back, so finishing is part of the test.
    const QString good = makeIcon("good.ico", {bmp(solid(32, 32, C32), 32)});
    ASSERT_TRUE(QDir().mkdir(path("folder.ico")));
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.ico")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(good, path("link.ico")));
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero.ico")));
    for (const char* name : {"folder.ico", "pipe.ico", "link.ico", "zero.ico", "gone.ico"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rt::ico::fileFingerprint(QFile::encodeName(path(name))), 0u);
    }
    EXPECT_EQ(rt::ico::fileFingerprint(QByteArray()), 0u);
}

namespace {
// A global because the callback is a plain function pointer and cannot capture anything. The test
// clears it before each remote read. It holds inode numbers, which identify a file after its
// descriptor is gone.
std::vector<ino_t> closedLater;  // what the remote read handed over to be closed
void closeAndNote(int fd)
{
    // The inode has to be read before the close, as the descriptor means nothing afterwards. A
    // descriptor that was already closed makes fstat fail and is noted as 0, which matches no
    // expected file.
    struct stat st {};
    closedLater.push_back(::fstat(fd, &st) == 0 ? st.st_ino : 0);
    ::close(fd);
}
int openFiles()
{
    // Listing the directory opens a descriptor of its own, but it does so in each count, so two
    // counts can be compared. System is needed for entries whose links do not lead to an ordinary
    // path, such as pipes and sockets.
    return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}
} // namespace

// A read for a volume whose every call waits for its server gives what the usual read gives,
// for every kind of file, wherever direct reads are refused (this directory) or taken (a
// tmpfs); every file it opens is closed once, by itself or by whom it was handed to.
TEST_F(IconReader, ARemoteReadGivesWhatTheUsualReadGives)
{
    // The same files are tried on up to two file systems. The second is left out where /dev/shm
    // cannot be used, and the test then covers the first alone.
    std::vector<QString> dirs{dir_.path()};
    ScratchDir shm("/dev/shm/reader-XXXXXX");
    if (shm.isValid())
        dirs.push_back(shm.path());
    const QByteArray good = iconBytes({bmp(noise(32, 32, 7), 32), png(noise(48, 48, 8))});
    const QByteArray large = iconBytes({bmp(noise(16, 16, 1), 32), png(noise(256, 256, 4))});
    ASSERT_GT(large.size(), rt::ico::WholeFileBytes);
    // Besides the whole icons there are files that end too early, hold no icon, are empty, or go
    // on for 3 bytes after the last frame, so the remote way must agree on sizes and on reasons as
    // well as on pictures.
    const std::pair<const char*, QByteArray> files[] = {
        {"good.ico", good}, {"large.ico", large}, {"truncated.ico", good.left(good.size() - 100)},
        {"text.ico", "not an icon"}, {"empty.ico", QByteArray()}, {"odd.ico", good + QByteArray(3, 'x')},
    };
    for (const QString& where : dirs) {
        for (const auto& [name, bytes] : files) {
            QFile f(where + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        ASSERT_TRUE(QDir().mkdir(where + "/folder.ico"));
        ASSERT_EQ(mkfifo(QFile::encodeName(where + "/pipe.ico").constData(), 0644), 0);
        ASSERT_TRUE(QFile::link(where + "/good.ico", where + "/link.ico"));
        ASSERT_TRUE(QFile::link("/dev/zero", where + "/zero.ico"));
        // Opening a FIFO for reading and writing does not wait for another process on Linux. The
        // four bytes put into it stay there unless somebody reads them, and the end of the test
        // looks for them.
        const int fifoData = ::open(QFile::encodeName(where + "/pipe.ico").constData(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(fifoData, 0);
        ASSERT_EQ(::write(fifoData, "data", 4), 4);

        // Counted after the FIFO was opened, so that descriptor is in both counts.
        const int before = openFiles();
        for (const char* name : {"good.ico", "large.ico", "truncated.ico", "text.ico", "empty.ico", "odd.ico",
                                 "folder.ico", "pipe.ico", "link.ico", "zero.ico", "gone.ico"}) {
            SCOPED_TRACE((where + "/" + name).toStdString());
            const QByteArray native = QFile::encodeName(where + "/" + name);
            for (const qreal dpr : {1.0, 2.0}) {
                const Decoded usual = rt::ico::readIconFile(native, 32, dpr, true, true);
                closedLater.clear();
                // Runs directly after the usual read of the same file with the same cell and
                // ratio, so any difference comes from the way of reading.
                const Decoded remote =
                    rt::ico::readIconFile(native, 32, dpr, rt::ico::ReadHow{true, true, true, &closeAndNote});
                EXPECT_EQ(remote.error, usual.error);
                EXPECT_EQ(remote.image, usual.image);
                EXPECT_EQ(remote.frames.size(), usual.frames.size());
                EXPECT_EQ(remote.content, usual.content);
                // Only a small regular file is handed over, and only the one read.
                struct stat st {};
                // lstat does not follow links, so link.ico and zero.ico count as links and are
                // expected to hand nothing over, although the first of them loads. An empty file
                // is not expected either, hence the test for a size above 0.
                const bool small = ::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
                                   && st.st_size <= rt::ico::WholeFileBytes;
                // Comparing whole vectors checks the number and the identity at once: one
                // descriptor for a small regular file, and it must be that file's.
                EXPECT_EQ(closedLater, small ? std::vector<ino_t>{st.st_ino} : std::vector<ino_t>{});
            }
        }
        EXPECT_EQ(openFiles(), before);
        char back[8] = {};
        // Reading exactly the four bytes back shows that neither way of reading took anything from
        // the FIFO.
        EXPECT_EQ(::read(fifoData, back, sizeof back), 4) << "the FIFO was read";
        ::close(fifoData);
    }
}

// The reader's own way with the usual PNG frames (8-bit RGB and RGBA) must give exactly
// what Qt's PNG reader gives, whatever filters and chunk splits the writer chose.
TEST_F(IconReader, PngFramesDecodeAsQtDecodesThem)
{
    // The alpha runs through (7x + 13y) modulo 256, so neighbouring pixels differ in it and values
    // from clear to opaque occur. That exercises the premultiplying along with the row filters.
    QImage seeThrough = noise(64, 64, 3);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            seeThrough.setPixel(x, y, (seeThrough.pixel(x, y) & 0x00ffffffu) | (quint32((x * 7 + y * 13) & 0xff) << 24));
    QImage drawn(256, 256, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(40, 120, 230));
        p.drawEllipse(QRectF(20, 20, 216, 216));
    }
    struct Case {
        const char* name;
        QImage image;
    };
    // The format of the image decides how Qt stores it: RGB32 has no alpha and becomes RGB, the
    // ARGB pictures become RGBA. Grey and palette pictures go beyond those two forms, and the
    // result must match Qt's for them too.
    const Case cases[] = {
        {"RGBA noise", seeThrough},
        {"RGBA drawn, several IDAT chunks", drawn},
        {"RGB noise", noise(48, 48, 5).convertToFormat(QImage::Format_RGB32)},
        {"RGB wide", noise(40, 8, 6).convertToFormat(QImage::Format_RGB32)},
        {"grey", noise(32, 32, 7).convertToFormat(QImage::Format_Grayscale8)},
        {"palette", noise(32, 32, 8).convertToFormat(QImage::Format_Indexed8)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QByteArray stream = pngFrame(k.image);
        // The reference is Qt's decoding of the very same bytes and not the drawn picture, so
        // anything the writer itself changes does not count as a difference.
        const QImage want = QImage::fromData(stream, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(want.isNull());
        const int side = std::max(k.image.width(), k.image.height());
        // The longer side is used as the cell, so the frame is not scaled. The mask with 0xff
        // turns 256 into 0, the way a directory writes it.
        const Decoded d = decodeBoth(iconOf({{stream, k.image.width() & 0xff, k.image.height() & 0xff, 32}}), side);
        ASSERT_TRUE(d) << d.error.toStdString();
        // Where a frame that is not square sits in the cell: 40 x 8 in a cell of 40 starts at row
        // 16.
        const int top = (side - want.height()) / 2, left = (side - want.width()) / 2;
        int wrong = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                wrong += d.image.pixel(left + x, top + y) != want.pixel(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

// The CRC that PNG uses at the end of each chunk, computed bit by bit. It covers the chunk's type
// and data but not its length, so callers pass those two parts only.
quint32 crc32(const QByteArray& data)
{
    quint32 c = 0xffffffffu;
    for (char ch : data) {
        c ^= uchar(ch);
        // 0u - (c & 1) is all ones when the lowest bit is set and 0 otherwise, so the polynomial
        // is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A zlib stream that inflates to 1 + 258 * repeats letters 'a': one literal, then copies of
// the longest length at distance 1, in a fixed-Huffman block (13 bits per 258 bytes).
QByteArray lettersBomb(int repeats)
{
    // The two-byte zlib header. The compressed block follows it and the checksum comes last, with
    // its highest byte first.
    QByteArray out("\x78\x01", 2);
    quint32 acc = 0;
    int bits = 0;
    // Collects bits from the low end of acc and writes a byte whenever eight are there, so fewer
    // than eight remain between calls.
    auto put = [&](quint32 v, int n) {  // LSB first
        acc |= v << bits;
        bits += n;
        while (bits >= 8) {
            out.append(char(acc & 0xff));
            acc >>= 8;
            bits -= 8;
        }
    };
    // Deflate packs numbers with the lowest bit first but Huffman codes with the highest bit
    // first, so a code is sent one bit at a time from its top.
    auto code = [&](quint32 c, int n) {  // Huffman codes go most significant bit first
        for (int i = n - 1; i >= 0; --i)
            put((c >> i) & 1, 1);
    };
    put(1, 1);            // last block
    put(1, 2);            // fixed Huffman
    // In the fixed table the literals 0 to 143 have 8-bit codes that start at 0x30, so 'a', which
    // is 97, gets 0x30 + 97 = 0x91.
    code(0x30 + 'a', 8);  // literal 'a'
    for (int i = 0; i < repeats; ++i) {
        // Length 258 is symbol 285. The 8-bit codes for symbols 280 to 287 start at 0xc0, so it is
        // 0xc0 + 5 = 0xc5 and needs no extra bits. Distance 1 is symbol 0, five zero bits, and
        // copies the letter before.
        code(0xc5, 8);    // length 258
        code(0, 5);       // distance 1
    }
    // The end of the block is symbol 256, seven zero bits. The last byte is then filled up with
    // zeros, because the checksum has to start at a byte boundary.
    code(0, 7);           // end of block
    if (bits > 0)
        put(0, 8 - bits);
    // Adler-32 of n bytes of value v: a = 1 + v n, b = n + v n (n + 1) / 2, both mod 65521.
    const quint64 n = 1 + 258ull * quint64(repeats);
    // The checksum comes from the closed formula, so the letters need not be produced. It must be
    // right, or inflating the stream would end in an error.
    const quint64 a = (1 + 'a' * n) % 65521;
    const quint64 b = (n + 'a' * (n * (n + 1) / 2 % 65521)) % 65521;
    const quint32 adler = quint32((b << 16) | a);
    for (int i = 3; i >= 0; --i)
        out.append(char((adler >> (8 * i)) & 0xff));
    return out;
}

long peakRssKiB()
{
    rusage u {};
    // On Linux the value is in KiB and is the highest memory use so far. It does not fall again,
    // so a difference between two calls shows growth beyond the earlier peak.
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST_F(IconReader, PngTextThatInflatesToHundredsOfMegabytesIsNeverInflated)
{
    QByteArray b = iconBytes({png(solid(32, 32, C32))});
    // libpng inflates each compressed text chunk up to 8 MB and keeps them all; a dozen such
    // chunks, 50 KB each, before the pixels would cost hundreds of megabytes.
    const QByteArray chunk = QByteArray("zTXtComment\0\0", 13) + lettersBomb(30000);
    QByteArray whole(4, 0);
    // A chunk's length counts the data alone, so the four bytes of the type are taken off. The CRC
    // appended below covers type and data, which is exactly what chunk holds.
    putBe32(whole, 0, quint32(chunk.size() - 4));
    whole += chunk;
    whole.append(4, 0);
    putBe32(whole, whole.size() - 4, crc32(chunk));
    const QByteArray dozen = whole.repeated(12);
    // IDAT is found by its type, which is preceded by the four bytes of its length, so the new
    // chunks go in 4 bytes earlier. The directory's size grows by the same amount.
    b.insert(b.indexOf("IDAT") - 4, dozen);
    putLe32(b, entryAt(0) + 8, frameBytes(b, 0) + quint32(dozen.size()));
    // The frame must stay below the size limit, or it would be refused for that and the test would
    // show nothing about inflating.
    ASSERT_LT(frameBytes(b, 0), rt::ico::MaxFrameBytes);

    const long before = peakRssKiB();
    const Decoded d = decodeBoth(b);
    ASSERT_TRUE(d) << d.error.toStdString();
    EXPECT_TRUE(near(d.image, 16, 16, C32));
    // Each chunk inflates to 1 + 258 * 30000 = 7,740,001 bytes, so twelve of them come to about 93
    // MB, well over the 64 MiB allowed here. The peak was sampled after the stream was built, so
    // building it does not count.
    EXPECT_LT(peakRssKiB() - before, 64 * 1024) << "the text was inflated";
}

TEST_F(IconReader, RefusesAHugeFrameBeforeReadingIt)
{
    // A frame that claims more than any icon needs, in a file really that long.
    QByteArray b = iconBytes({bmp(solid(32, 32, A), 32)});
    putLe32(b, entryAt(0) + 8, quint32(rt::ico::MaxFrameBytes + 1));
    const QString file = writeFile("huge.ico", b);
    // The file is extended so that the frame ends exactly at its end. Otherwise the reader could
    // refuse the frame for lying outside the file and not for its size.
    ASSERT_TRUE(QFile::resize(file, Bmp0 + rt::ico::MaxFrameBytes + 1));
    const Decoded d = readIconFile(file);
    EXPECT_FALSE(d);
    EXPECT_TRUE(d.error.contains("too large")) << d.error.toStdString();

    // A whole PNG image under an icon's name has the same limit.
    const QString pngFile = writeFile("huge-png.ico", pngFrame(solid(32, 32, A)));
    ASSERT_TRUE(QFile::resize(pngFile, rt::ico::MaxFrameBytes + 1));
    const Decoded p = readIconFile(pngFile);
    EXPECT_FALSE(p);
    EXPECT_TRUE(p.error.contains("too large")) << p.error.toStdString();
}

// ---- the file system ------------------------------------------------------------------------

// Drops root's privilege for a moment, so that permission bits mean something to the test.
class AsNobody {
public:
    // Does nothing unless the process runs as root and the change succeeds; dropped_ remembers
    // which. Only the effective user changes, so the real one stays root and the destructor may
    // switch back.
    AsNobody() { dropped_ = geteuid() == 0 && seteuid(65534) == 0; }
    ~AsNobody()
    {
        // Root has to be back before the fixture removes its directory. An object in the test body
        // goes first, so the order comes out right.
        if (dropped_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    // Not copyable, since a copy would switch back to root a second time, and possibly while the
    // first object is still meant to be in force.
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

private:
    bool dropped_ = false;
};

TEST_F(IconReader, OpensOnlyRegularFiles)
{
    const QString good = makeIcon("good.ico", {bmp(solid(32, 32, C32), 32)});
    ASSERT_TRUE(QDir().mkdir(path("folder.ico")));
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.ico")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(good, path("link.ico")));
    ASSERT_TRUE(QFile::link(path("pipe.ico"), path("pipelink.ico")));
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero.ico")));
    ASSERT_TRUE(QFile::link(path("gone.ico"), path("dangling.ico")));

    struct Case {
        QString file;
        const char* reason;  // nullptr: loads
    };
    // Links are judged by what they lead to: the one to an icon loads, the one to a FIFO is
    // refused as a FIFO, and a dangling one is reported as a file that does not exist.
    const Case cases[] = {
        {good, nullptr},
        {path("link.ico"), nullptr},
        {path("folder.ico"), "directory"},
        {path("pipe.ico"), "FIFO"},  // would block forever if it were opened for reading
        {path("pipelink.ico"), "FIFO"},
        {path("zero.ico"), "device"},  // would never end if it were read
        {path("gone.ico"), "does not exist"},
        {path("dangling.ico"), "does not exist"},
        {QString(), "no file name"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file.toStdString());
        const Decoded d = readIconFile(k.file);
        if (!k.reason) {
            ASSERT_TRUE(d) << d.error.toStdString();
            EXPECT_TRUE(near(d.image, 16, 16, C32));
        } else {
            EXPECT_FALSE(d);
            EXPECT_TRUE(d.image.isNull());
            EXPECT_TRUE(d.error.contains(QLatin1String(k.reason))) << d.error.toStdString();
        }
    }
}

// What is not a regular file is not even opened: opening a FIFO can wake a writer waiting
// for a reader, and opening a device can have effects of its own.
TEST_F(IconReader, NeverOpensWhatIsNotARegularFile)
{
    const QString good = makeIcon("good.ico", {bmp(solid(32, 32, C32), 32)});
    ASSERT_TRUE(QDir().mkdir(path("folder.ico")));
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.ico")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(path("pipe.ico"), path("pipelink.ico")));

    // Non-blocking, so that reading until nothing is left ends with an error and does not wait for
    // further events.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    auto add = [&](const QString& p) {
        // A watch belongs to the file itself and not to its name, so an open through pipelink.ico
        // would be reported by the watch on pipe.ico.
        return inotify_add_watch(watch, QFile::encodeName(p).constData(), IN_OPEN | IN_ACCESS);
    };
    const int goodWatch = add(good);
    ASSERT_GE(goodWatch, 0);
    ASSERT_GE(add(path("folder.ico")), 0);
    ASSERT_GE(add(path("pipe.ico")), 0);
    auto events = [&] {
        std::vector<int> seen;
        // The kernel writes event structures into this buffer, and they are read in place, hence
        // the alignment.
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
                seen.push_back(ev->wd);
                // Each event is followed by a name of ev->len bytes, which may be 0, so the step
                // to the next one differs from event to event.
                at += ssize_t(sizeof(inotify_event) + ev->len);
            }
        return seen;
    };

    for (const char* name : {"folder.ico", "pipe.ico", "pipelink.ico"})
        EXPECT_FALSE(readIconFile(path(name))) << name;
    EXPECT_TRUE(events().empty());
    // The watch does see an open: the regular file's.
    ASSERT_TRUE(readIconFile(good));
    const std::vector<int> seen = events();
    EXPECT_FALSE(seen.empty());
    // Every event has to come from the regular file. Its presence shows that the empty list above
    // was not the result of a watch that reports nothing.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), goodWatch), qsizetype(seen.size()));
    ::close(watch);
}

TEST_F(IconReader, UnreadableFileIsAFailedLoad)
{
    const QString file = makeIcon("locked.ico", {bmp(solid(32, 32, C32), 32)});
    // The directory is opened up to other users so that the file's own mode is what denies access.
    // The modes are changed before the privilege is dropped, as the other user could not change
    // them.
    ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0), 0);
    AsNobody nobody;
    // Tries the plain open first: a user with special rights can read a file of mode 0, and the
    // test would then say nothing about the reader.
    if (const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY); fd >= 0) {
        ::close(fd);
        GTEST_SKIP() << "cannot make a file unreadable for this user";
    }
    const Decoded d = readIconFile(file);
    EXPECT_FALSE(d);
    EXPECT_TRUE(d.error.contains("permission denied")) << d.error.toStdString();
}

// Bytes this process has read through read(2)-like calls so far.
std::optional<qint64> bytesReadSoFar()
{
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    // QFile reads of /proc/self/io count too, but they happen before the sample is taken.
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return std::nullopt;
}

TEST_F(IconReader, ReadsOnlyTheHeaderDirectoryAndTheChosenFrame)
{
    // A big 256 px PNG frame next to a small 32 px bitmap frame.
    const QString file = makeIcon("big.ico", {png(noise(256, 256, 1)), bmp(solid(32, 32, C32), 4)});
    const QByteArray b = readAll(file);
    // Makes sure the PNG frame is large enough to stand out. If it were read while the small
    // bitmap is drawn, the upper limit below would be passed many times over.
    ASSERT_GT(frameBytes(b, 0), 100000u);
    const qint64 bitmapFrame = frameBytes(b, 1);

    struct Case {
        int cell;
        qint64 atMost;
        qint64 atLeast;
    };
    // The upper limits are the 6-byte header, two entries of 16 bytes, the chosen frame and 64
    // bytes to spare. The lower limit is the frame itself, which shows that the counter sees the
    // reader's calls.
    const Case cases[] = {
        {32, 6 + 2 * 16 + bitmapFrame + 64, bitmapFrame},  // the bitmap, exactly
        {100, 6 + 2 * 16 + qint64(frameBytes(b, 0)) + 64, frameBytes(b, 0)},  // the PNG
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cell);
        const auto before = bytesReadSoFar();
        if (!before)
            GTEST_SKIP() << "no /proc/self/io";
        const Decoded d = readIconFile(file, k.cell);
        const auto after = bytesReadSoFar();
        ASSERT_TRUE(d) << d.error.toStdString();
        ASSERT_TRUE(after);
        // The second sample's own read of /proc/self/io is included; it is well under 1 KiB.
        const qint64 read = *after - *before;
        EXPECT_GE(read, k.atLeast);
        EXPECT_LE(read, k.atMost + 1024);
    }
}

// ---- PNG rows and downscaled frames --------------------------------------------------------

// A PNG stream of 8-bit rows of `channels` (3: RGB, 4: RGBA) whose filter bytes take every
// filter in turn and whose other bytes are noise: any bytes are valid filtered data.
QByteArray everyFilterPng(int side, int channels, quint32 seed)
{
    QByteArray raw;
    quint32 s = seed;
    for (int y = 0; y < side; ++y) {
        // The byte in front of each row names its filter: 0 none, 1 left, 2 up, 3 average, 4
        // Paeth. From a side of 5 on, all of them occur.
        raw += char(y % 5);
        for (int i = 0; i < side * channels; ++i) {
            // The same generator as in noise(), here giving one byte at a time from its top bits.
            s = s * 1664525u + 1013904223u;
            raw += char(s >> 24);
        }
    }
    auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray c(4, 0);
        putBe32(c, 0, quint32(data.size()));
        const QByteArray body = QByteArray(type, 4) + data;
        QByteArray crc(4, 0);
        putBe32(crc, 0, crc32(body));
        return c + body + crc;
    };
    // Width and height take 4 bytes each, then depth 8 and the colour type, 6 for RGBA and 2 for
    // RGB. The last three bytes stay 0: the standard compression and filter methods, and no
    // interlacing.
    QByteArray ihdr(13, 0);
    putBe32(ihdr, 0, quint32(side));
    putBe32(ihdr, 4, quint32(side));
    ihdr[8] = 8;
    ihdr[9] = char(channels == 4 ? 6 : 2);
    // qCompress puts the uncompressed length in 4 bytes before the zlib stream. PNG wants the bare
    // stream, so mid(4) removes them.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", qCompress(raw, 6).mid(4))
        + chunk("IEND", {});
}

TEST_F(IconReader, PngRowsOfEveryFilterDecodeAsQtDecodesThem)
{
    // Widths of one pixel, of an odd number of bytes, and of several vectors and more.
    for (const int channels : {3, 4})
        for (const int side : {1, 3, 5, 17, 64}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << side << " px");
            const QByteArray stream = everyFilterPng(side, channels, quint32(side * 31 + channels));
            const QImage want = QImage::fromData(stream, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_FALSE(want.isNull());
            // The cell is as large as the picture, so nothing is scaled and each decoded pixel can
            // be compared in place.
            const Decoded d = decodeBoth(iconOf({{stream, side, side, 32}}), side);
            ASSERT_TRUE(d) << d.error.toStdString();
            int wrong = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    wrong += d.image.pixel(x, y) != want.pixel(x, y);
            EXPECT_EQ(wrong, 0);
        }
}

// A frame made smaller by a whole factor is the mean of each block of its pixels, rounded
// (premultiplied, channel by channel), which is within 1 of Qt's smooth scaling of it in
// every channel; other factors are Qt's smooth scaling itself.
TEST_F(IconReader, WholeFactorDownscalesAreTheBlockMeansWithinOneOfQtsSmoothScaling)
{
    QImage seeThrough = noise(256, 256, 11);
    // Two thirds of the tiles, each 9 x 7 pixels, get varying alpha and the rest stay opaque.
    // Neither 9 nor 7 divides the block sizes, so many blocks mix both kinds, which is where
    // averaging premultiplied and straight colours would differ.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if ((x / 9 + y / 7) % 3 != 0)
                seeThrough.setPixel(x, y, (seeThrough.pixel(x, y) & 0x00ffffffu) | (quint32((x * 5 + y * 3) & 0xff) << 24));
    struct Case {
        const char* name;
        Frame frame;
        int cell;
        qreal dpr;
    };
    const Case cases[] = {
        {"PNG 256 to 32: by 8", png(seeThrough), 32, 1.0},
        {"PNG 256 to 64 (dpr 2): by 4", png(seeThrough), 32, 2.0},
        {"PNG 256 to 16: by 16", png(seeThrough), 16, 1.0},
        {"PNG 256 x 128 to 32 x 16: by 8", png(seeThrough.copy(0, 0, 256, 128)), 32, 1.0},
        {"bitmap 48 to 16: by 3", bmp(seeThrough.copy(0, 0, 48, 48), 32), 16, 1.0},
        {"bitmap 64 to 32: by 2", bmp(seeThrough.copy(0, 0, 64, 64), 32), 32, 1.0},
        {"PNG 250 to 50: by 5", png(seeThrough.copy(0, 0, 250, 250)), 50, 1.0},
        {"PNG 256 to 40 (dpr 1.25): Qt's", png(seeThrough), 32, 1.25},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QByteArray bytes = iconBytes({k.frame});
        // At a cell as large as the long side the frame is not scaled, so the decoded picture
        // gives the exact source pixels. For 256 x 128 it includes clear bands of 64 rows, which
        // by a factor of 8 become 8 whole rows.
        const int extent = std::max(k.frame.image.width(), k.frame.image.height());
        // The frame as the reader has it, unscaled and centred in a square.
        const Decoded whole = decodeBoth(bytes, extent);
        ASSERT_TRUE(whole) << whole.error.toStdString();
        const Decoded d = decodeBoth(bytes, k.cell, k.dpr);
        ASSERT_TRUE(d) << d.error.toStdString();
        const int target = d.image.width();
        const QImage qt = whole.image.scaled(target, target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The factor is used only when the division leaves no remainder. 256 to 40 gives 6 with 16
        // left over, so that case is compared with Qt's scaling alone.
        const int f = extent / target;
        const bool byBlocks = extent % target == 0;
        int notMean = 0, farFromQt = 0;
        for (int y = 0; y < target; ++y)
            for (int x = 0; x < target; ++x)
                for (int c = 0; c < 32; c += 8) {
                    // The shifts 0, 8, 16 and 24 go through blue, green, red and alpha in turn, on
                    // raw premultiplied values.
                    const int got = int((d.image.pixel(x, y) >> c) & 0xff);
                    farFromQt += std::abs(got - int((qt.pixel(x, y) >> c) & 0xff)) > 1;
                    if (!byBlocks)
                        continue;
                    int sum = 0;
                    for (int j = 0; j < f; ++j)
                        for (int i = 0; i < f; ++i)
                            sum += int((whole.image.pixel(x * f + i, y * f + j) >> c) & 0xff);
                    // Adding half the divisor rounds to the nearest value: for a factor of 2, a
                    // sum of 510 gives (510 + 2) / 4 = 128, where plain division would give 127.
                    notMean += got != (sum + f * f / 2) / (f * f);
                }
        EXPECT_EQ(notMean, 0);
        EXPECT_EQ(farFromQt, 0);
    }
}

// ---- inputs that once went wrong ----------------------------------------------------------

// Every file of tests/fixtures/ico-regress ends in a clean failure or a correct picture,
// from memory and from the file, at the cell sizes the program and the fuzzer use.
TEST_F(IconReader, RegressionInputs)
{
    QDirIterator it(QStringLiteral(ZINTARA_FIXTURE_DIR "/ico-regress"), QDir::Files);
    int seen = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        SCOPED_TRACE(file.toStdString());
        ++seen;
        const QByteArray bytes = readAll(file);
        // Besides the usual 32 at both ratios, a cell of 7 forces strong reduction by odd factors
        // and 48 often has to enlarge.
        for (auto [cell, dpr] : {std::pair<int, qreal>{32, 1.0}, {32, 2.0}, {7, 1.0}, {48, 1.0}}) {
            const Decoded fromFile = readIconFile(file, cell, dpr);
            const Decoded fromMemory =
                decodeIcon(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), cell, dpr);
            // Files with neither ending in their name may load or fail. For them it is enough that
            // the result is well formed and that file and memory agree.
            expectWellFormed(fromFile, cell, dpr);
            EXPECT_EQ(fromFile.error, fromMemory.error);
            EXPECT_EQ(fromFile.image, fromMemory.image);
            // The name says which: "*.fail.ico" must be refused, "*.ok.ico" must load.
            if (file.endsWith(".fail.ico")) {
                EXPECT_FALSE(fromFile);
            }
            if (file.endsWith(".ok.ico")) {
                EXPECT_TRUE(fromFile) << fromFile.error.toStdString();
            }
        }
    }
    // Without this check a wrong path or an empty directory would let the test pass without having
    // looked at a single file.
    EXPECT_GT(seen, 0);
}

} // namespace
