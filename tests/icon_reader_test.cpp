// The icon reader against icons written by an independent tool (icoutils' icotool), from
// pictures the tests draw, and against hand-broken copies of them.
#include "platform/IconReader.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using rt::ico::Decoded;
using rt::ico::decodeIcon;
using rt::ico::readIconFile;

namespace {

// ---- writing fixtures -------------------------------------------------------------------

void putLe16(QByteArray& b, qsizetype at, quint16 v)
{
    // Overwrites in place and never grows the array, so both bytes must already exist. The low
    // byte goes first: 0x0102 is stored as 02 01.
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}
void putLe32(QByteArray& b, qsizetype at, quint32 v)
{
    // Byte i takes bits 8i to 8i + 7, so 0x100 is stored as 00 01 00 00. As in putLe16, all the
    // bytes must already be there.
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}
// PNG stores its numbers with the high byte first, unlike the icon directory and bitmap headers
// around it. A width of 2000 is 0x7d0 and becomes 00 00 07 d0.
void putBe32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * (3 - i))) & 0xff);
}
quint32 le32(const QByteArray& b, qsizetype at)
{
    // Starts at the highest byte and shifts it up as the lower ones come in. The cast to uchar
    // matters: a plain char of 0x80 may be negative, and its sign bits would then overwrite the
    // bytes already gathered.
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uchar(b[at + i]);
    return v;
}
// Directory entry i: where its fields are.
qsizetype entryAt(int i) { return 6 + 16 * i; }
// An entry keeps the frame's byte count at +8 and its offset from the start of the file at +12.
// For entry 0, which starts at 6, those are file positions 14 and 18.
quint32 frameOffset(const QByteArray& b, int i) { return le32(b, entryAt(i) + 12); }
quint32 frameBytes(const QByteArray& b, int i) { return le32(b, entryAt(i) + 8); }

QImage solid(int w, int h, QColor c)
{
    // ARGB32 holds colours that are not premultiplied, so a half-transparent colour keeps its full
    // red, green and blue until the reader converts it.
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// The three opaque colours differ in all their channels, and none has two equal channels, so a red
// and blue swap or a wrong palette slot changes the pixel that is compared.
const QColor A(200, 30, 10);
const QColor B(10, 40, 220);
const QColor C(30, 210, 90);
const QColor Semi(255, 0, 0, 128);

// 32 x 32: background A, an 8 x 8 block B at the top left, one pixel C at (20, 5), a clear
// band at x >= 28, a clear 2 x 2 notch at the top edge at x = 12, and for alpha-capable
// frames a half-transparent pixel at (24, 20). Nothing is symmetric, so flips show.
QImage pattern(QColor a, QColor b, QColor c, bool semi)
{
    // The painted areas do not overlap, so their order does not matter: the block ends at x = 7,
    // the notch covers 12 and 13, the single pixels lie at 20 and 24, and the band starts at 28.
    // Keep them apart when adding to the picture, because the tests probe these exact places.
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
    // Only PNG and 32-bit frames can store partial alpha. The other depths have a one-bit mask,
    // which knows only clear and opaque.
    if (semi)
        img.setPixelColor(24, 20, Semi);
    return img;
}

// Deterministic, every pixel opaque and different from its neighbours.
QImage noise(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // The same seed gives the same picture on each run. The multiplication wraps modulo 2^32 by
    // the rules for unsigned numbers, and the shift by 8 drops the lowest bits, which repeat
    // soonest in such a generator.
    quint32 s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            // Full alpha makes the premultiplied value equal to the plain one, so tests may
            // compare raw pixels for exact equality.
            img.setPixel(x, y, 0xff000000u | (s >> 8));
        }
    return img;
}

// One frame of an icon to write: a picture, stored as a bitmap of `bits` or as raw PNG.
struct Frame {
    QImage image;
    // This is also what makeIcon checks the written file against, so it must be a depth that can
    // hold the picture's colours.
    int bits = 32;  // 0: PNG-compressed
};
Frame png(QImage img) { return {std::move(img), 0}; }
Frame bmp(QImage img, int bits) { return {std::move(img), bits}; }

// Gives each test its own temporary folder plus the two routes the tests take: makeIcon and
// iconBytes turn pictures into an icon, and decodeBoth runs the reader on the bytes, which a test
// may have altered in between.
class IconReader : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to a path made from
    // an invalid folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const QString& name) const { return dir_.filePath(name); }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        // The file is closed, and so flushed, when f goes out of scope. Callers can therefore hand
        // the returned path straight to the reader.
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return f.fileName();
    }

    static QByteArray readAll(const QString& file)
    {
        QFile f(file);
        // A failed open is recorded but does not stop the test. The caller then gets an empty
        // array, which is why makeIcon checks the size before it looks at offsets.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }

    // Writes the frames with icotool and returns the icon's path.
    QString makeIcon(const QString& name, const std::vector<Frame>& frames)
    {
        // The frames are passed in the order of the vector, and the checks below and the tests
        // rely on directory entry i describing frames[i].
        QStringList args{"-c", "-o", path(name)};
        for (size_t i = 0; i < frames.size(); ++i) {
            // The icon's name is part of the picture's name, so two icons made in one test do not
            // overwrite each other's pictures.
            const QString pngPath = path(QStringLiteral("%1.frame%2.png").arg(name).arg(i));
            EXPECT_TRUE(frames[i].image.save(pngPath, "PNG"));
            if (frames[i].bits == 0)
                args << ("--raw=" + pngPath);
            else
                args << "-b" << QString::number(frames[i].bits) << pngPath;
        }
        QProcess tool;
        tool.start("icotool", args);
        // A tool that cannot be started also makes the wait return false, so a missing program is
        // reported here with the message and not as a puzzling decode failure later.
        EXPECT_TRUE(tool.waitForFinished(30000)) << "icotool (icoutils) must be installed";
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        // icotool quietly picks another depth when a picture has too many colours for the one
        // asked; a fixture must be what the test says it is.
        const QByteArray b = readAll(path(name));
        // The size condition asks for a complete directory before any entry is read. With two
        // frames that is 6 + 2 * 16 = 38 bytes, so an empty or missing output skips the loop
        // instead of being indexed out of range.
        for (size_t i = 0; i < frames.size() && b.size() >= entryAt(int(frames.size())); ++i) {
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
        // Counts over the whole run, so the names stay distinct when one test makes several icons.
        static int n = 0;
        return readAll(makeIcon(QStringLiteral("icon%1.ico").arg(++n), frames));
    }

    // Decodes the bytes both from memory and from a file, checks the two agree and that a
    // success has the promised shape, and returns the file's result.
    Decoded decodeBoth(const QByteArray& bytes, int cell = 32, qreal dpr = 1.0)
    {
        // The number gives each copy a fresh name, so a test that decodes in a loop never reads
        // back an earlier copy.
        static int n = 0;
        const QString file = writeFile(QStringLiteral("copy%1.ico").arg(++n), bytes);
        const Decoded fromFile = readIconFile(file, cell, dpr);
        const Decoded fromMemory =
            decodeIcon(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), cell, dpr);
        // Errors are compared as well as images, so both entry points must refuse the same bytes
        // in the same words.
        EXPECT_EQ(fromFile.error, fromMemory.error);
        EXPECT_EQ(fromFile.image, fromMemory.image);
        expectWellFormed(fromFile, cell, dpr);
        return fromFile;
    }

    // Checks that a result is either a picture or a reason. A success must be a square of exactly
    // the asked size, and a failure must have a null image and some text.
    static void expectWellFormed(const Decoded& d, int cell, qreal dpr)
    {
        if (d) {
            // lround takes halves away from zero: a cell of 21 at 1.5 is 31.5, so the image must
            // be 32 pixels wide.
            const int px = int(std::lround(cell * dpr));
            EXPECT_EQ(d.image.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(d.image.size(), QSize(px, px));
            EXPECT_EQ(d.image.devicePixelRatio(), dpr);
            // Premultiplied for real: no colour channel above its alpha.
            int bad = 0;
            // Counts the offending pixels and reports once, because an expectation for each pixel
            // would bury the log. Each comparison adds 0 or 1.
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

    // Removes the folder and what is in it when the fixture is destroyed after each test.
    QTemporaryDir dir_;
};

// Unpremultiplied colour of a pixel, compared with a tolerance for rounding.
::testing::AssertionResult near(const QImage& img, int x, int y, QColor want, int tol = 0)
{
    // pixelColor undoes the premultiplication. Red 255 at alpha 128 is stored as 128 and scaled
    // back, which is where a small tolerance is needed; opaque colours come back exactly, so the
    // default is 0.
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
    // Looks at alpha alone, since a colour behind zero alpha is not visible.
    if (qAlpha(img.pixel(x, y)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is not transparent";
}

// ---- every kind of frame, pixel by pixel --------------------------------------------------

TEST_F(IconReader, DecodesEveryFrameKind)
{
    const QColor black(0, 0, 0);
    // Names the colours to expect at the three probe places, since the 1-bit frame cannot hold all
    // of A, B and C.
    struct Case {
        const char* name;
        Frame frame;
        QColor a, b, c;
        bool semi;
    };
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
        // The default cell of 32 at ratio 1 matches the 32 x 32 picture, so nothing is scaled and
        // the coordinates below are those of pattern().
        const Decoded d = decodeBoth(iconBytes({k.frame}));
        ASSERT_TRUE(d) << d.error.toStdString();
        const QImage& img = d.image;
        // The probes sit on both sides of each edge: (7, 7) is the block's last pixel and (8, 7)
        // the first beside it, as 27 and 28 are at the clear band.
        EXPECT_TRUE(near(img, 0, 0, k.b));
        EXPECT_TRUE(near(img, 7, 7, k.b));
        EXPECT_TRUE(near(img, 8, 7, k.a));
        EXPECT_TRUE(near(img, 20, 5, k.c));
        // A picture turned upside down would put the single pixel of row 5 in row 31 - 5 = 26, so
        // this place must show plain background.
        EXPECT_TRUE(near(img, 20, 26, k.a));  // rows are not upside down
        EXPECT_TRUE(near(img, 27, 31, k.a));
        for (int y : {0, 13, 31})
            for (int x : {28, 31})
                EXPECT_TRUE(clear(img, x, y));
        EXPECT_TRUE(clear(img, 12, 0));
        EXPECT_TRUE(clear(img, 13, 1));
        EXPECT_TRUE(near(img, 12, 2, k.a));
        // The notch's counterpart to the row check above: row 1 mirrored is row 30, which must be
        // opaque if the mask is read the right way up.
        EXPECT_TRUE(near(img, 13, 30, k.a));
        if (k.semi)
            EXPECT_TRUE(near(img, 24, 20, Semi, 2));
        else
            EXPECT_TRUE(near(img, 24, 20, k.a));
    }
}

TEST_F(IconReader, ThirtyTwoBitFrameWithoutAlphaUsesItsMask)
{
    QByteArray b = iconBytes({bmp(pattern(A, B, C, false), 32)});
    // The pixels follow the 40-byte bitmap header, four bytes each with alpha last. Zeroing byte 3
    // of all 1024 leaves the colours and the mask as they were, so only the mask can still tell
    // the clear band from the rest.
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
    // The header and pixels take 40 + 4096 = 4136 bytes. The mask adds 32 rows of 32 bits, 4 bytes
    // each, for 4264 in all, and the assertion below confirms that layout before anything is cut.
    const quint32 withoutMask = 40 + 32 * 32 * 4;
    ASSERT_EQ(frameBytes(b, 0), withoutMask + 32 * 4);
    // The directory's size must shrink along with the file. With the old size the frame would
    // reach past the end and be refused for that, and the missing mask would not be tested.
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

TEST_F(IconReader, ChoosesTheFrameThatFitsTheCell)
{
    // Deliberately out of order, so that no answer comes from the directory's order.
    const QByteArray icon = iconBytes({bmp(solid(48, 48, C48), 32), png(solid(256, 256, C256)),
                                       bmp(solid(16, 16, C16), 32), bmp(solid(32, 32, C32), 32),
                                       bmp(solid(24, 24, C24), 32)});
    // The wanted colour tells which frame was taken, because each size in the icon is filled with
    // a colour of its own.
    struct Case {
        int cell;
        qreal dpr;
        QColor want;
        int margin;  // clear border around the frame
    };
    // What counts is cell times ratio in real pixels. A cell of 32 at 2.0 needs 64, which 48
    // cannot fill, so 256 is taken; 16 at 1.5 needs exactly 24. For 300 nothing is large enough
    // and 256 fits only once, leaving (300 - 256) / 2 = 22 on each side.
    const Case cases[] = {
        {32, 1.0, C32, 0},   {21, 1.5, C32, 0},   {16, 1.0, C16, 0},   {24, 1.0, C24, 0},   {48, 1.0, C48, 0},
        {256, 1.0, C256, 0},
        {20, 1.0, C24, 0},   {40, 1.0, C48, 0},   {100, 1.0, C256, 0},  // nearest larger, scaled down
        {32, 2.0, C256, 0},  {24, 2.0, C48, 0},   {16, 1.5, C24, 0},   {16, 2.0, C32, 0},
        {8, 1.0, C16, 0},    {1, 1.0, C16, 0},
        {300, 1.0, C256, 22},  // only smaller frames: the largest, centred
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << k.cell << " at dpr " << k.dpr);
        const Decoded d = decodeBoth(icon, k.cell, k.dpr);
        ASSERT_TRUE(d) << d.error.toStdString();
        const int px = d.image.width();
        EXPECT_TRUE(near(d.image, px / 2, px / 2, k.want));
        // Both outer corners of the frame must already be in full colour, so a frame that is
        // shifted or blended at its edge fails even when the centre is right.
        EXPECT_TRUE(near(d.image, k.margin, k.margin, k.want));
        EXPECT_TRUE(near(d.image, px - 1 - k.margin, px - 1 - k.margin, k.want));
        if (k.margin > 0) {
            // With a margin of 22 the frame covers 22 to 277, so (21, 21) and column 278 are the
            // first places that must be clear.
            EXPECT_TRUE(clear(d.image, k.margin - 1, k.margin - 1));
            EXPECT_TRUE(clear(d.image, px - k.margin, px / 2));
        }
    }
}

TEST_F(IconReader, PrefersTheMostColoursAmongFramesOfTheRightSize)
{
    const QColor red(255, 0, 0), blue(0, 0, 255);
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        QColor want;
    };
    // Depth decides only between frames of the same size: a 4-bit frame of 32 beats a 32-bit frame
    // of 48 for a cell of 32. Pairs are listed in both orders so that taking the first or the last
    // entry cannot pass.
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
            // Byte 2 of an entry is the colour count and bytes 6 and 7 are the bit count. With
            // both zero the directory says nothing about depth, yet the choice must stay the same.
            icon[entryAt(i) + 2] = 0;
            putLe16(icon, entryAt(i) + 6, 0);
        }
        d = decodeBoth(icon);
        ASSERT_TRUE(d) << d.error.toStdString();
        EXPECT_TRUE(near(d.image, 16, 16, k.want));
    }
}

TEST_F(IconReader, EnlargesSmallerFramesCrisplyByWholeFactorsAndCentresThem)
{
    struct Case {
        int frame;
        int cell;
        qreal dpr;
        int factor;
        int margin;
    };
    // The factor is the whole number of times the frame fits, and the rest is split evenly. A
    // frame of 20 in 32 * 2 = 64 pixels fits 3 times, covers 60 and leaves 2 on each side; a frame
    // of 30 in 32 stays at its own size with a border of 1.
    const Case cases[] = {
        {16, 32, 1.0, 2, 0}, {16, 32, 2.0, 4, 0}, {24, 32, 1.0, 1, 4},
        {20, 32, 2.0, 3, 2}, {16, 40, 1.0, 2, 4}, {30, 32, 1.0, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.frame << " px frame in a cell of " << k.cell << " at dpr " << k.dpr);
        const QImage frame = noise(k.frame, k.frame, quint32(k.frame));
        const Decoded d = decodeBoth(iconBytes({bmp(frame, 32)}), k.cell, k.dpr);
        ASSERT_TRUE(d) << d.error.toStdString();
        const int px = d.image.width();
        // Also checks the table itself: for the frame of 20, 2 * 2 + 20 * 3 = 64. A wrong row
        // stops here and not as thousands of wrong pixels.
        ASSERT_EQ(px, k.margin * 2 + k.frame * k.factor);
        int wrong = 0;
        for (int y = 0; y < px; ++y)
            for (int x = 0; x < px; ++x) {
                // Maps each cell pixel back to the frame pixel it must repeat: with margin 2 and
                // factor 3, x = 5 gives fx = 3 and column 1. The inside test has to come first,
                // because -1 / 3 is 0 in C++ and a border pixel would otherwise be compared with
                // column 0.
                const int fx = x - k.margin, fy = y - k.margin;
                const bool inside = fx >= 0 && fy >= 0 && fx < k.frame * k.factor && fy < k.frame * k.factor;
                const QRgb want = inside ? frame.pixel(fx / k.factor, fy / k.factor) : 0u;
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
    for (const Frame& f : {bmp(board, 32), bmp(board, 1), png(board)}) {
        SCOPED_TRACE(f.bits);
        const Decoded d = decodeBoth(iconBytes({f}));
        ASSERT_TRUE(d) << d.error.toStdString();
        // The points differ in whether x and y are odd or even, so sampling that always lands on
        // one colour of the board is caught. The tolerance allows 104 to 152, far from both 0 and
        // 255.
        for (QPoint p : {QPoint(3, 3), QPoint(16, 17), QPoint(30, 1)}) {
            const QColor c = d.image.pixelColor(p);
            EXPECT_NEAR(c.red(), 128, 24);
            EXPECT_NEAR(c.blue(), 128, 24);
            EXPECT_EQ(c.alpha(), 255);
        }
    }
}

TEST_F(IconReader, CentresFramesThatAreNotSquare)
{
    struct Case {
        QSize frame;
        int cell;
        QRect covered;  // the part of the cell the frame covers
    };
    // One factor serves both sides, so the shape is kept. The 16 x 8 frame doubles to 32 x 16 and
    // the remaining 16 rows split into 8 above and 8 below.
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
        // Inside the rectangle the colour must match exactly and outside it alpha must be 0, so
        // one count catches a wrong position, size or blended edge.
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
        // A cell of 32 at 2.0 gives 64 pixels, so the corners probed below are 0 and 63 and the
        // frame has to fill the whole cell.
        const Decoded d = decodeBoth(iconBytes({png(solid(side, side, C256))}), 32, 2.0);
        ASSERT_TRUE(d) << d.error.toStdString();
        EXPECT_TRUE(near(d.image, 0, 0, C256));
        EXPECT_TRUE(near(d.image, 63, 63, C256));
    }
}

TEST_F(IconReader, RejectsCellSizesThatMakeNoSense)
{
    const QByteArray icon = iconBytes({bmp(solid(32, 32, A), 32)});
    // NaN deserves its own row: comparisons such as dpr <= 0 are false for it, so a check that
    // only looks for bad values would let it through.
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
    // A null pointer must be refused even when the length beside it is not zero.
    EXPECT_FALSE(decodeIcon(nullptr, 10));
    EXPECT_FALSE(decodeIcon(nullptr, 0));
}

// ---- damaged and foreign files ------------------------------------------------------------

struct Damage {
    const char* name;
    // The values index the bases array in FailsDamagedAndForeignFilesWithTheReason, so the two
    // must keep the same order. Other has no base and must stay last.
    enum Base { Bitmap32, Bitmap4, Png32, TwoFrames, Other } base;
    // A damage that changes a frame's length must also correct the directory's size if it aims at
    // the frame's contents. Otherwise the frame reaches past the end of the file and that reason
    // comes up in place of the intended one.
    std::function<void(QByteArray&)> damage;  // for Other: builds the bytes from nothing
    const char* reason;                       // a word the reason must contain
};

QByteArray foreign(const char* format)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    solid(32, 32, A).save(&buf, format);
    return out;
}

// Equals 22. From there a bitmap header has its width at +4, height at +8, bit depth at +14,
// compression at +16 and colour count at +32. The height covers picture and mask together, so a
// 32-pixel frame stores 64. In a PNG frame the first chunk's type is at +12, the width at +16 and
// the height at +20.
const qsizetype Bmp0 = 6 + 16;  // the frame of a one-frame icon: header and directory first

const std::vector<Damage>& damages()
{
    // Several values aim at arithmetic. In "offset wraps", 0xfffffff0 + 0x100 is 0xf0 in 32 bits,
    // a place inside the file, so the range check needs a wider sum. In "width huge", 0x40000000
    // pixels of 4 bytes come to 0 in 32 bits. In "png chunk cut", 50 bytes hold the 8-byte
    // signature and the 25-byte first chunk but only 17 bytes of what follows. In "png without
    // end", the 12 bytes removed are the closing chunk.
    static const std::vector<Damage> all = {
        {"empty", Damage::Other, [](QByteArray& b) { b.clear(); }, "empty"},
        {"three bytes", Damage::Other, [](QByteArray& b) { b = QByteArray("\0\0\1", 3); }, "truncated"},
        {"png file", Damage::Other, [](QByteArray& b) { b = foreign("PNG"); }, "PNG image"},
        {"bmp file", Damage::Other, [](QByteArray& b) { b = foreign("BMP"); }, "BMP image"},
        {"text file", Damage::Other, [](QByteArray& b) { b = "This is not an icon.\n"; }, "text"},
        {"short text", Damage::Other, [](QByteArray& b) { b = "hi"; }, "text"},
        {"reserved set", Damage::Bitmap32, [](QByteArray& b) { b[0] = 1; }, "not an icon"},
        {"type 0", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, 2, 0); }, "type 0"},
        {"type 3", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, 2, 3); }, "type 3"},
        {"cursor", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, 2, 2); }, "cursor"},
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
        {"other frame outside", Damage::TwoFrames, [](QByteArray& b) { putLe32(b, entryAt(1) + 12, 0xffffff00u); }, "frame 2"},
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
        {"width disagrees", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 4, 4); }, "disagrees"},
        {"height disagrees", Damage::Bitmap32, [](QByteArray& b) { putLe32(b, Bmp0 + 8, 2 * 200); }, "disagrees"},
        {"bit depth 0", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, Bmp0 + 14, 0); }, "bit depth"},
        {"bit depth 7", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, Bmp0 + 14, 7); }, "bit depth"},
        {"bit depth 16", Damage::Bitmap32, [](QByteArray& b) { putLe16(b, Bmp0 + 14, 16); }, "bit depth"},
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
        {"png head cut", Damage::Png32, [](QByteArray& b) { putLe32(b, entryAt(0) + 8, 20); }, "PNG frame is truncated"},
        {"png chunk cut", Damage::Png32, [](QByteArray& b) { putLe32(b, entryAt(0) + 8, 50); }, "damaged"},
        {"png chunk claims gigabytes", Damage::Png32, [](QByteArray& b) { b.insert(b.size() - 12, QByteArray("\x7f\xff\xff\xf0tEXtComment\0x", 15)); putLe32(b, entryAt(0) + 8, frameBytes(b, 0) + 15); }, "damaged"},
        {"png without end", Damage::Png32, [](QByteArray& b) { b.chop(12); putLe32(b, entryAt(0) + 8, frameBytes(b, 0) - 12); }, "truncated"},
        {"png data garbled", Damage::Png32, [](QByteArray& b) { const qsizetype at = b.indexOf("IDAT") + 4; for (qsizetype i = at; i < at + 40; ++i) b[i] = char(b[i] ^ 0x5a); }, "does not decode"},
    };
    return all;
}

TEST_F(IconReader, FailsDamagedAndForeignFilesWithTheReason)
{
    // The order is that of Damage::Base. The PNG is made of noise so that its data is long enough
    // for the 40 bytes that one damage garbles.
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
        // Each damage works on its own copy. QByteArray shares data until it is written to, so
        // changing the copy leaves the base intact for the next entry.
        QByteArray bytes = k.base == Damage::Other ? QByteArray() : bases[k.base];
        k.damage(bytes);
        // The reason must not depend on the cell. At 32 the two-frame icon would use its sound
        // first frame, yet the bad offset of the second still has to fail the whole file.
        for (auto [cell, dpr] : {std::pair<int, qreal>{32, 1.0}, {32, 2.0}, {16, 1.0}}) {
            const Decoded d = decodeBoth(bytes, cell, dpr);
            EXPECT_FALSE(d);
            EXPECT_TRUE(d.error.contains(QLatin1String(k.reason), Qt::CaseInsensitive))
                << "reason: " << d.error.toStdString();
        }
    }
}

quint32 crc32(const QByteArray& data)
{
    // This is the checksum PNG puts after each chunk, taken over the type and data but not the
    // length. It starts with all bits set and is inverted at the end.
    quint32 c = 0xffffffffu;
    for (char ch : data) {
        c ^= uchar(ch);
        // 0 - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in only when a one is shifted out.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A zlib stream that inflates to 1 + 258 * repeats letters 'a': one literal, then copies of
// the longest length at distance 1, in a fixed-Huffman block (13 bits per 258 bytes).
QByteArray lettersBomb(int repeats)
{
    QByteArray out("\x78\x01", 2);
    // acc holds the bits not yet written. Fewer than 8 are left after each call and no call adds
    // more than 8, so 32 bits are plenty.
    quint32 acc = 0;
    int bits = 0;
    auto put = [&](quint32 v, int n) {  // LSB first
        acc |= v << bits;
        bits += n;
        while (bits >= 8) {
            out.append(char(acc & 0xff));
            acc >>= 8;
            bits -= 8;
        }
    };
    auto code = [&](quint32 c, int n) {  // Huffman codes go most significant bit first
        for (int i = n - 1; i >= 0; --i)
            put((c >> i) & 1, 1);
    };
    put(1, 1);            // last block
    put(1, 2);            // fixed Huffman
    // Fixed codes for literals 0 to 143 are 8 bits long and start at 0x30, so 'a', which is 97,
    // has code 0x91.
    code(0x30 + 'a', 8);  // literal 'a'
    for (int i = 0; i < repeats; ++i) {
        // Length 258 is symbol 285. Symbols 280 to 287 have 8-bit codes from 0xc0, which gives
        // 0xc5, and neither this length nor distance 1 needs extra bits.
        code(0xc5, 8);    // length 258
        code(0, 5);       // distance 1
    }
    code(0, 7);           // end of block
    // The checksum that follows starts on a byte boundary, so a partly filled last byte is padded
    // with zeros and written out.
    if (bits > 0)
        put(0, 8 - bits);
    // Adler-32 of n bytes of value v: a = 1 + v n, b = n + v n (n + 1) / 2, both mod 65521.
    const quint64 n = 1 + 258ull * quint64(repeats);
    const quint64 a = (1 + 'a' * n) % 65521;
    // The sum is reduced before the multiplication to keep it small. For 30000 repeats n is
    // 7740001, and n (n + 1) / 2 is about 3 * 10^13, which needs the 64-bit type.
    const quint64 b = (n + 'a' * (n * (n + 1) / 2 % 65521)) % 65521;
    const quint32 adler = quint32((b << 16) | a);
    // A zlib stream stores its checksum high byte first, the reverse of the bit order used in the
    // block.
    for (int i = 3; i >= 0; --i)
        out.append(char((adler >> (8 * i)) & 0xff));
    return out;
}

long peakRssKiB()
{
    // On Linux ru_maxrss is in KiB and is the highest level the process has reached. It never
    // falls, so the difference of two samples is growth beyond the earlier peak, even if the
    // memory has been freed since.
    rusage u {};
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
    // A PNG chunk is length, type, data and checksum. The length counts the data alone, and chunk
    // starts with the 4-byte type, hence the - 4.
    putBe32(whole, 0, quint32(chunk.size() - 4));
    whole += chunk;
    whole.append(4, 0);
    // Must come after the four placeholder bytes are appended, because putBe32 only overwrites.
    // The length is left out of the checksum.
    putBe32(whole, whole.size() - 4, crc32(chunk));
    const QByteArray dozen = whole.repeated(12);
    // The type stands after the 4-byte length, so stepping back 4 lands on the boundary between
    // chunks. The text then comes before the pixels, where a decoder meets it on the way to them.
    b.insert(b.indexOf("IDAT") - 4, dozen);
    // The frame has grown, and without this its end would be cut off and the icon refused as
    // damaged.
    putLe32(b, entryAt(0) + 8, frameBytes(b, 0) + quint32(dozen.size()));
    // Keeps the frame under the size limit, so that the limit is not what decides this test.
    ASSERT_LT(frameBytes(b, 0), rt::ico::MaxFrameBytes);

    // Taken after the fixture is built, so that memory used to build it is not counted against the
    // reader.
    const long before = peakRssKiB();
    const Decoded d = decodeBoth(b);
    ASSERT_TRUE(d) << d.error.toStdString();
    EXPECT_TRUE(near(d.image, 16, 16, C32));
    // Each text is about 7.74 MB when inflated, so keeping all twelve would take about 93 MB and
    // go over the 64 MiB allowed here.
    EXPECT_LT(peakRssKiB() - before, 64 * 1024) << "the text was inflated";
}

TEST_F(IconReader, RefusesAHugeFrameBeforeReadingIt)
{
    // A frame that claims more than any icon needs, in a file really that long.
    QByteArray b = iconBytes({bmp(solid(32, 32, A), 32)});
    putLe32(b, entryAt(0) + 8, quint32(rt::ico::MaxFrameBytes + 1));
    const QString file = writeFile("huge.ico", b);
    // The file must really reach the end of the claimed frame. If it did not, the frame would be
    // refused for lying outside the file and the size limit would not be reached.
    ASSERT_TRUE(QFile::resize(file, Bmp0 + rt::ico::MaxFrameBytes + 1));
    const Decoded d = readIconFile(file);
    EXPECT_FALSE(d);
    EXPECT_TRUE(d.error.contains("too large")) << d.error.toStdString();
}

// ---- the file system ------------------------------------------------------------------------

// Drops root's privilege for a moment, so that permission bits mean something to the test.
class AsNobody {
public:
    // Changes only the effective user. The real one stays root, which is what allows the
    // destructor to change back. For an ordinary user nothing happens and dropped_ stays false.
    AsNobody() { dropped_ = geteuid() == 0 && seteuid(65534) == 0; }
    ~AsNobody()
    {
        if (dropped_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    // A copy would carry dropped_ along and give root back when the first of the two is destroyed,
    // while the other is still meant to be in force.
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

private:
    bool dropped_ = false;
};

TEST_F(IconReader, OpensOnlyRegularFiles)
{
    // On Unix, QFile::link makes symbolic links, so the links below test that the reader judges
    // the target and not the link. gone.ico is never created, which leaves its link dangling.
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
        // Names the file in each failure; the last case shows up as an empty name.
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

    // Without IN_NONBLOCK the loop in events() would hang once the queue is empty. With it, read
    // returns -1 and the loop ends.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch belongs to the file behind the path. Opening the pipe through pipelink.ico
    // therefore shows up on the pipe's own watch, and the link needs none.
    auto add = [&](const QString& p) {
        return inotify_add_watch(watch, QFile::encodeName(p).constData(), IN_OPEN | IN_ACCESS);
    };
    // Added after makeIcon has read the file back, so those earlier opens are not in the queue.
    const int goodWatch = add(good);
    ASSERT_GE(goodWatch, 0);
    ASSERT_GE(add(path("folder.ico")), 0);
    ASSERT_GE(add(path("pipe.ico")), 0);
    // Takes what is queued and thereby empties it, so each call reports only what happened since
    // the last one.
    auto events = [&] {
        std::vector<int> seen;
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;)
            for (ssize_t at = 0; at < n;) {
                // Records vary in length: a fixed part and then ev->len bytes of name. Stepping by
                // sizeof alone would land inside a name when there is one.
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
                seen.push_back(ev->wd);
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
    // Events on any other watch would mean that loading the good icon touched the folder or the
    // pipe.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), goodWatch), qsizetype(seen.size()));
    ::close(watch);
}

TEST_F(IconReader, UnreadableFileIsAFailedLoad)
{
    const QString file = makeIcon("locked.ico", {bmp(solid(32, 32, C32), 32)});
    // The temporary folder is open to its owner only. Other users must be able to pass through it,
    // or the refusal would come from the folder and not from the file.
    ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0), 0);
    // Must follow the chmod calls, which need the file's owner. It lasts to the end of the body,
    // so the user is restored before the fixture removes its folder, and that also holds when the
    // test is skipped.
    AsNobody nobody;
    // Tries a plain open first, because a process with special rights can read the file whatever
    // its mode, and then there is nothing to test.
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
    // rchar counts the bytes that read calls returned, whether they came from disk or from cache,
    // so a file that was just written is counted too.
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
    ASSERT_GT(frameBytes(b, 0), 100000u);
    const qint64 bitmapFrame = frameBytes(b, 1);

    struct Case {
        int cell;
        qint64 atMost;
        qint64 atLeast;
    };
    // The upper limit is the 6-byte header, two entries of 16 bytes, the chosen frame and 64 spare
    // bytes. The lower limit shows that the counter noticed the read at all. A cell of 64 takes
    // the 256-pixel frame, since 32 is too small.
    const Case cases[] = {
        {32, 6 + 2 * 16 + bitmapFrame + 64, bitmapFrame},  // the bitmap, exactly
        {64, 6 + 2 * 16 + qint64(frameBytes(b, 0)) + 64, frameBytes(b, 0)},  // the PNG
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cell);
        // Only readIconFile runs between the two samples. Anything else that reads would be added
        // to its count.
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

// ---- inputs that once went wrong ----------------------------------------------------------

// Every file of tests/fixtures/ico-regress ends in a clean failure or a correct picture,
// from memory and from the file, at the cell sizes the program and the fuzzer use.
TEST_F(IconReader, RegressionInputs)
{
    QDirIterator it(QStringLiteral(ZINTARA_FIXTURE_DIR "/ico-regress"), QDir::Files);
    // Counts files so that a wrong or empty folder fails at the end; the loop alone would pass
    // without checking anything.
    int seen = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        SCOPED_TRACE(file.toStdString());
        ++seen;
        const QByteArray bytes = readAll(file);
        for (auto [cell, dpr] : {std::pair<int, qreal>{32, 1.0}, {32, 2.0}, {7, 1.0}, {48, 1.0}}) {
            // Reads the fixture where it lies, without the copy decodeBoth would make, but applies
            // the same checks. A name with neither ending needs only a well-formed result that is
            // the same both ways.
            const Decoded fromFile = readIconFile(file, cell, dpr);
            const Decoded fromMemory =
                decodeIcon(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), cell, dpr);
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
    EXPECT_GT(seen, 0);
}

} // namespace
