// The three stored icons: the embedded .ico resources, their pixel maps, and the mkico
// tool that turns the one into the other while building.

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QString>
#include <QStringList>
#include "ScratchDir.h"
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks the stored icons from three sides: the raw bytes of the embedded resource, the text map
// in the source tree, and the output of the mkico program, run as a child process. The
// parameterised tests read an icon through its Qt resource path, compare it with the map as parsed
// by a separate reader here, and finally rerun the tool to compare bytes. The IconTool tests feed
// the tool maps generated in a scratch directory, good and malformed, and look at its exit code,
// its error text and the files it leaves. The little-endian readers at the top do no bounds check
// of their own, so a test asserts the file size before using them.
constexpr int kSize = 32;
// The sum of the parts: 6 directory + 16 entry + 40 header + 64 palette + 512 colour bitmap (32
// rows of 16 bytes) + 128 mask (32 rows of 4 bytes) = 766.
constexpr qsizetype kIconBytes = 766;

// The standard 16-colour palette, by index.
constexpr std::array<QRgb, 16> kPalette{
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// The cast goes through unsigned char because plain char may be signed: byte 0x80 would otherwise
// widen to a huge unsigned value and spoil the shifts and ORs built on it. The caller must keep
// the offset inside the array.
unsigned u8(const QByteArray& b, qsizetype at) { return static_cast<unsigned char>(b.at(at)); }
// Low byte first, as ICO files store numbers: bytes E8 02 give 0x02E8 = 744.
unsigned u16(const QByteArray& b, qsizetype at) { return u8(b, at) | (u8(b, at + 1) << 8); }
std::uint32_t u32(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint32_t>(u16(b, at)) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}

QByteArray readAll(const QString& path)
{
    // QFile takes both disk paths and ":/" resource paths, so one helper serves maps, tool output
    // and embedded icons. A file that can't be opened gives the same empty array as an empty file;
    // callers notice through a size, row count or content check.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A short write or an error result of -1 differs from data.size(), so either one returns
    // false.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A pixel map read independently of the tool: the rows that are not '#' comments.
std::vector<std::string> readMapRows(const QString& path)
{
    std::vector<std::string> rows;
    // Splitting text that ends in a newline yields one extra empty piece, and splitting an empty
    // file yields a single empty piece. That piece is dropped after the loop, so a missing file
    // ends up with zero rows. Empty lines elsewhere stay in as rows and show up as a wrong row
    // count or width.
    for (const QByteArray& line : readAll(path).split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        // Only a '#' in the first column makes a comment; with a space before it the line counts
        // as a pixel row.
        if (l.startsWith('#'))
            continue;
        rows.push_back(l.toStdString());
    }
    if (!rows.empty() && rows.back().empty())
        rows.pop_back();   // the text after the last newline
    return rows;
}

// -1 for transparent, else the palette index; -2 for a character that is not a pixel.
int mapPixel(char c)
{
    if (c == '.')
        return -1;
    if (c >= '0' && c <= '9')
        return c - '0';
    // Upper case only: 'A' gives 10 and 'F' gives 15, while 'b' falls through to -2.
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -2;
}

QString mapPath(const char* name)
{
    // The directory macro is joined to its neighbour by literal concatenation, so it must expand
    // to a string literal. The maps come from the source tree, which therefore has to be present
    // when the tests run.
    return QStringLiteral(ZINTARA_SOURCE_DIR "/resources/icons/") + QLatin1String(name) + QStringLiteral(".txt");
}

// The tool is built beside the tests, in the build tree's tools directory.
QString mkicoPath()
{
    const QString env = qEnvironmentVariable("ZINTARA_MKICO");
    // The variable wins without any check of the path; a wrong value shows up later as a process
    // that fails to start.
    if (!env.isEmpty())
        return env;
    // Tried in order: relative to the configured binary directory, then relative to the running
    // test program. The second needs a QCoreApplication to exist.
    const QStringList candidates{
        QStringLiteral(ZINTARA_BIN_DIR "/../tools/mkico"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/mkico"),
    };
    for (const QString& c : candidates)
        if (QFileInfo(c).isExecutable())
            return QFileInfo(c).canonicalFilePath();
    return {};
}

// The defaults describe a run that never finished: -1 can't be mistaken for the success code 0.
struct ToolRun {
    int exitCode = -1;
    bool crashed = false;
    QString stdErr;
};

ToolRun runMkico(const QStringList& args)
{
    ToolRun run;
    const QString tool = mkicoPath();
    if (tool.isEmpty()) {
        // ADD_FAILURE marks the test as failed but doesn't stop it, so tests that expect a
        // non-zero exit code can't pass merely because the tool was not found.
        ADD_FAILURE() << "mkico not found beside the tests (set ZINTARA_MKICO to its path)";
        return run;
    }
    QProcess p;
    p.start(tool, args);
    // Up to 10 seconds to start and 30 to finish, so a hanging tool fails the test instead of
    // blocking the whole run.
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000)) {
        ADD_FAILURE() << "mkico did not run: " << p.errorString().toStdString();
        p.kill();
        // Wait after the kill so that the QProcess isn't destroyed while its child is still
        // running.
        p.waitForFinished();
        return run;
    }
    // The exit code only means something after a normal exit, hence the separate flag.
    run.crashed = p.exitStatus() != QProcess::NormalExit;
    run.exitCode = p.exitCode();
    run.stdErr = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

// ---------------------------------------------------------------------------------------
// The embedded icons.

struct StoredIcon {
    // Also becomes the suffix of the test name, so it must be unique and made of letters and
    // digits.
    const char* name;       // map and resource base name
    const char* resource;   // Qt resource path
    QRgb mustShow;          // a colour the icon must contain
    int minPixelsOfIt;      // ... at least this often
};

// Each entry runs through every TEST_P of StoredIconFile. A new one needs a map file and a
// resource that match its two names.
const StoredIcon kStoredIcons[] = {
    {"program", ":/icons/program.ico", qRgb(255, 255, 0), 40},     // the yellow folder
    {"loaderror", ":/icons/loaderror.ico", qRgb(255, 0, 0), 40},   // the red words
    {"hand", ":/icons/hand.ico", qRgb(255, 255, 255), 40},         // the white glove
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// StoredIcon. Without it a failure would print the struct as raw bytes.
void PrintTo(const StoredIcon& icon, std::ostream* os) { *os << icon.resource; }

class StoredIconFile : public ::testing::TestWithParam<StoredIcon> {};

TEST_P(StoredIconFile, ResourceIsExactly766Bytes)
{
    const QByteArray ico = readAll(QString::fromLatin1(GetParam().resource));
    EXPECT_EQ(ico.size(), kIconBytes);
}

TEST_P(StoredIconFile, HeadersDescribeOne32x32SixteenColourImage)
{
    const QByteArray ico = readAll(QString::fromLatin1(GetParam().resource));
    // Fatal on purpose: the fixed offsets below are only valid in a file of the full size.
    ASSERT_EQ(ico.size(), kIconBytes);

    struct Field {
        const char* what;
        qsizetype at;
        int width;   // bytes
        std::uint32_t value;
    };
    // Some values follow from the layout. The resource size 744 is 40 + 64 + 512 + 128, and the
    // image offset 22 is 6 + 16. biHeight is 64, twice the visible height, because it counts the
    // colour bitmap and the mask together; biSizeImage 640 is likewise 512 + 128. biClrUsed 0
    // means the full 16 colours of a 4-bit image.
    const Field fields[] = {
        // ICONDIR
        {"reserved", 0, 2, 0},
        {"type", 2, 2, 1},
        {"count", 4, 2, 1},
        // ICONDIRENTRY
        {"entry width", 6, 1, 32},
        {"entry height", 7, 1, 32},
        {"entry colour count", 8, 1, 16},
        {"entry reserved", 9, 1, 0},
        {"entry planes", 10, 2, 1},
        {"entry bit count", 12, 2, 4},
        {"entry bytes in resource", 14, 4, 744},
        {"entry image offset", 18, 4, 22},
        // BITMAPINFOHEADER
        {"biSize", 22, 4, 40},
        {"biWidth", 26, 4, 32},
        {"biHeight", 30, 4, 64},
        {"biPlanes", 34, 2, 1},
        {"biBitCount", 36, 2, 4},
        {"biCompression", 38, 4, 0},
        {"biSizeImage", 42, 4, 640},
        {"biXPelsPerMeter", 46, 4, 0},
        {"biYPelsPerMeter", 50, 4, 0},
        {"biClrUsed", 54, 4, 0},
        {"biClrImportant", 58, 4, 0},
    };
    for (const Field& f : fields) {
        // The width picks the reader: 1 byte, 2 bytes, or 4 for anything else.
        const std::uint32_t got = f.width == 1 ? u8(ico, f.at) : f.width == 2 ? u16(ico, f.at) : u32(ico, f.at);
        EXPECT_EQ(got, f.value) << f.what << " at byte " << f.at;
    }
    // the palette, B G R 0, right after the header
    for (int i = 0; i < 16; ++i) {
        // 62 is 22 + 40. Entry 3, qRgb(128, 128, 0), sits at byte 74 as 0, 128, 128, 0; entry 15
        // ends at byte 125, just before the colour bitmap.
        const qsizetype at = 62 + 4 * i;
        EXPECT_EQ(u8(ico, at + 0), static_cast<unsigned>(qBlue(kPalette[static_cast<std::size_t>(i)]))) << "palette " << i;
        EXPECT_EQ(u8(ico, at + 1), static_cast<unsigned>(qGreen(kPalette[static_cast<std::size_t>(i)]))) << "palette " << i;
        EXPECT_EQ(u8(ico, at + 2), static_cast<unsigned>(qRed(kPalette[static_cast<std::size_t>(i)]))) << "palette " << i;
        EXPECT_EQ(u8(ico, at + 3), 0u) << "palette " << i;
    }
}

TEST_P(StoredIconFile, MapIs32RowsOf32KnownCharacters)
{
    const std::vector<std::string> rows = readMapRows(mapPath(GetParam().name));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSize));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        ASSERT_EQ(rows[y].size(), static_cast<std::size_t>(kSize)) << "row " << y;
        for (char c : rows[y])
            EXPECT_NE(mapPixel(c), -2) << "row " << y << " has '" << c << "'";
    }
}

// The bitmaps hold the map: bottom row first, left pixel in the high nibble / high bit,
// transparent pixels as index 0 with mask bit 1.
TEST_P(StoredIconFile, BitmapsHoldThePixelMap)
{
    const QByteArray ico = readAll(QString::fromLatin1(GetParam().resource));
    ASSERT_EQ(ico.size(), kIconBytes);
    const std::vector<std::string> rows = readMapRows(mapPath(GetParam().name));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSize));

    // 126, the first byte after the palette. The mask then starts at 638 and its 128 bytes end
    // exactly at 766.
    constexpr qsizetype xorAt = 22 + 40 + 64;
    constexpr qsizetype andAt = xorAt + 512;
    for (int y = 0; y < kSize; ++y) {
        // Map row 0 is stored as file row 31, and map row 31 as file row 0.
        const int fileRow = kSize - 1 - y;
        for (int x = 0; x < kSize; ++x) {
            const int want = mapPixel(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
            const unsigned byte = u8(ico, xorAt + fileRow * 16 + x / 2);
            // Two pixels share a byte, the left one in the high nibble: x = 5 is the low nibble of
            // byte 2 in its row.
            const unsigned index = x % 2 == 0 ? byte >> 4 : byte & 0x0f;
            // Eight pixels share a mask byte, the leftmost in bit 7: x = 10 is bit 5 of byte 1 in
            // its row.
            const bool maskBit = (u8(ico, andAt + fileRow * 4 + x / 8) >> (7 - x % 8)) & 1;
            EXPECT_EQ(maskBit, want == -1) << "mask at " << x << "," << y;
            // An unknown map character (-2) turns into a huge unsigned value here, which no 4-bit
            // index can equal, so it fails too.
            EXPECT_EQ(index, want == -1 ? 0u : static_cast<unsigned>(want)) << "index at " << x << "," << y;
        }
    }
}

TEST_P(StoredIconFile, QtDecodesItAsTheMapShowsIt)
{
    const StoredIcon& icon = GetParam();
    const QString resource = QString::fromLatin1(icon.resource);
    QImageReader reader(resource);
    // Needs Qt's ICO image plugin at run time; without it the format comes back empty and the read
    // fails.
    EXPECT_EQ(reader.format(), QByteArray("ico"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(image.size(), QSize(kSize, kSize));
    EXPECT_TRUE(QImage(resource).size() == QSize(kSize, kSize));

    const std::vector<std::string> rows = readMapRows(mapPath(icon.name));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSize));
    // Counted over the whole image for the checks at the end: at least a quarter, 256 of 1024
    // pixels, must be transparent.
    int transparent = 0;
    int ofTheColour = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int want = mapPixel(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
            const QRgb got = image.pixel(x, y);
            if (want == -1) {
                ++transparent;
                EXPECT_EQ(qAlpha(got), 0) << "pixel " << x << "," << y << " should be transparent";
                continue;
            }
            // Stops the test before an unknown character's -2 could be used as a palette index.
            ASSERT_GE(want, 0);
            EXPECT_EQ(qAlpha(got), 255) << "pixel " << x << "," << y << " should be opaque";
            // Alpha was checked on the line before; forcing it to 255 here makes this a test of
            // the colour alone. The palette and mustShow come from qRgb, which sets alpha to 255,
            // so they compare directly.
            EXPECT_EQ(got | 0xff000000u, kPalette[static_cast<std::size_t>(want)])
                << "pixel " << x << "," << y << " is " << QColor(got).name().toStdString();
            if ((got | 0xff000000u) == icon.mustShow)
                ++ofTheColour;
        }
    }
    // drawn on a transparent background, with the subject's colour in it
    EXPECT_GE(transparent, kSize * kSize / 4);
    for (const QPoint corner : {QPoint(0, 0), QPoint(kSize - 1, 0), QPoint(0, kSize - 1), QPoint(kSize - 1, kSize - 1)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << "corner " << corner.x() << "," << corner.y();
    EXPECT_GE(ofTheColour, icon.minPixelsOfIt) << QColor(icon.mustShow).name().toStdString();
}

// What is embedded is what the tool makes of the map now.
TEST_P(StoredIconFile, EmbeddedBytesAreWhatMkicoMakesOfTheMap)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out.ico"));
    // Runs the tool on the map as it is in the source tree now, so editing a map without
    // rebuilding the resources makes the byte comparison fail.
    const ToolRun run = runMkico({mapPath(GetParam().name), out});
    ASSERT_FALSE(run.crashed);
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    EXPECT_EQ(readAll(out), readAll(QString::fromLatin1(GetParam().resource)));
}

INSTANTIATE_TEST_SUITE_P(Icons, StoredIconFile, ::testing::ValuesIn(kStoredIcons),
                         [](const ::testing::TestParamInfo<StoredIcon>& p) { return std::string(p.param.name); });

TEST(StoredIcons, TheThreeIconsDiffer)
{
    const QByteArray a = readAll(QStringLiteral(":/icons/program.ico"));
    const QByteArray b = readAll(QStringLiteral(":/icons/loaderror.ico"));
    const QByteArray c = readAll(QStringLiteral(":/icons/hand.ico"));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    // Inequality doesn't carry over from one pair to the next, so all three pairs are compared.
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
}

// ---------------------------------------------------------------------------------------
// The tool on maps of its own.

// A map using every colour and transparency: pixel (x, y) is colour (x + y) % 17, where
// 16 stands for transparent.
QByteArray syntheticMap(const char* eol = "\n")
{
    // The header line ends in a bare newline whatever eol is, so the CRLF variant in fact mixes
    // both line ends.
    QByteArray text = "# every colour, and transparent\n";
    for (int y = 0; y < kSize; ++y) {
        // Each row is the one above shifted left by one: row 0 starts with '0', row 16 with '.',
        // and row 17 repeats row 0.
        for (int x = 0; x < kSize; ++x)
            text += "0123456789ABCDEF."[(x + y) % 17];
        text += eol;
    }
    return text;
}

class IconTool : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // directory.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    // GoogleTest builds a new fixture for each test, so files are shared within one test but not
    // between tests.
    ScratchDir dir_;
};

TEST_F(IconTool, EncodesEveryColourBottomUpHighNibbleFirst)
{
    ASSERT_TRUE(writeAll(path("map.txt"), syntheticMap()));
    const ToolRun run = runMkico({path("map.txt"), path("out.ico")});
    ASSERT_FALSE(run.crashed);
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    const QByteArray ico = readAll(path("out.ico"));
    ASSERT_EQ(ico.size(), kIconBytes);

    // The top map row "0123456789ABCDEF.0123456789ABCDE" is the last colour-bitmap row.
    const QByteArray topRow = ico.mid(22 + 40 + 64 + 31 * 16, 16);
    // The two zeros in the middle have different origins: pixel 16 is transparent and stored as
    // index 0, pixel 17 is colour 0. Only the mask tells them apart.
    EXPECT_EQ(topRow.toHex(), QByteArray("0123456789abcdef00123456789abcde"));
    // Its mask row: only pixel 16 is transparent.
    EXPECT_EQ(ico.mid(22 + 40 + 64 + 512 + 31 * 4, 4).toHex(), QByteArray("00008000"));
    // The bottom map row (y = 31) is the first bitmap row: colours 14, 15, transparent
    // (index 0), 0, ...; transparent again at x = 19.
    EXPECT_EQ(ico.mid(22 + 40 + 64, 2).toHex(), QByteArray("ef00"));
    // Row 31 is transparent where (x + 31) % 17 is 16, at x = 2 and x = 19. That is bit 5 of byte
    // 0 (0x20) and bit 4 of byte 2 (0x10).
    EXPECT_EQ(ico.mid(22 + 40 + 64 + 512, 4).toHex(), QByteArray("20001000"));
    // Qt sees the same picture.
    const QImage image(path("out.ico"), "ICO");
    ASSERT_EQ(image.size(), QSize(kSize, kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int c = (x + y) % 17;
            const QRgb got = image.pixel(x, y);
            // For a transparent pixel only the alpha counts. In the other branch the expected
            // value has alpha 255, so one comparison covers colour and opacity.
            if (c == 16)
                EXPECT_EQ(qAlpha(got), 0) << x << "," << y;
            else
                EXPECT_EQ(got, kPalette[static_cast<std::size_t>(c)] | 0xff000000u) << x << "," << y;
        }
}

struct AcceptedVariant {
    const char* name;
    QByteArray text;
};

// Comments anywhere, CRLF line ends and a missing final newline change nothing.
TEST_F(IconTool, LayoutVariantsGiveTheSameIcon)
{
    QByteArray noFinalNewline = syntheticMap();
    noFinalNewline.chop(1);
    QByteArray commentsInside = syntheticMap();
    // Only row 16 starts with '.', so the comment lands once, between rows 15 and 16.
    commentsInside.replace("\n.0123", "\n# a comment between rows\n.0123");
    // Guards the replace above: if its pattern stopped matching, this variant would equal the
    // reference and test nothing.
    ASSERT_NE(commentsInside, syntheticMap());
    const AcceptedVariant variants[] = {
        {"crlf", syntheticMap("\r\n")},
        {"no final newline", noFinalNewline},
        {"comment between rows", commentsInside},
        {"trailing comment", syntheticMap() + "# the end\n"},
    };
    ASSERT_TRUE(writeAll(path("ref.txt"), syntheticMap()));
    ASSERT_EQ(runMkico({path("ref.txt"), path("ref.ico")}).exitCode, 0);
    const QByteArray reference = readAll(path("ref.ico"));
    // Without this, a missing reference would read as empty and could match an equally empty
    // variant.
    ASSERT_EQ(reference.size(), kIconBytes);
    for (const AcceptedVariant& v : variants) {
        SCOPED_TRACE(v.name);
        ASSERT_TRUE(writeAll(path("v.txt"), v.text));
        const ToolRun run = runMkico({path("v.txt"), path("v.ico")});
        EXPECT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
        EXPECT_EQ(readAll(path("v.ico")), reference);
    }
}

QByteArray rows(int count, const QByteArray& row = QByteArray(32, '.'))
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += row + '\n';
    return text;
}

QByteArray withRow(int index, const QByteArray& row)
{
    // Keeps the total at 32 rows, so that the given row is the only thing wrong: index 5 gives 5 +
    // 1 + 26. The index must lie between 0 and 31.
    return rows(index) + row + '\n' + rows(kSize - 1 - index);
}

struct Malformed {
    const char* name;
    QByteArray text;
    const char* messageMentions;   // part of the message that says what is wrong
};

TEST_F(IconTool, RejectsMalformedMaps)
{
    // The bad-character cases keep their row exactly 32 bytes wide, so a width error can't hide
    // the character error. Width is counted in bytes: the UTF-8 letter takes two, after 30 zeros.
    // Printable characters are expected in quotes, the tab, control and non-ASCII bytes as two
    // upper-case hex digits.
    const Malformed cases[] = {
        {"empty file", QByteArray(), "0 pixel rows"},
        {"only comments", "# nothing\n# here\n", "0 pixel rows"},
        {"31 rows", rows(31), "31 pixel rows"},
        {"33 rows", rows(33), "more than 32 pixel rows"},
        {"64 rows", rows(64), "more than 32 pixel rows"},
        {"row of 31", withRow(5, QByteArray(31, '0')), "31 pixels wide"},
        {"row of 33", withRow(31, QByteArray(33, '0')), "33 pixels wide"},
        {"empty line among rows", withRow(10, QByteArray()), "0 pixels wide"},
        {"indented comment", withRow(0, "  # not a comment"), "pixels wide"},
        {"unknown letter", withRow(3, QByteArray(31, '.') + 'x'), "unknown pixel character 'x'"},
        {"lower-case hex digit", withRow(3, QByteArray(10, '.') + 'b' + QByteArray(21, '.')), "unknown pixel character 'b'"},
        {"letter past F", withRow(0, 'G' + QByteArray(31, 'F')), "unknown pixel character 'G'"},
        {"space", withRow(20, QByteArray(16, '0') + ' ' + QByteArray(15, '0')), "unknown pixel character ' '"},
        {"tab", withRow(20, QByteArray(16, '0') + '\t' + QByteArray(15, '0')), "byte 0x09"},
        {"NUL byte", withRow(7, QByteArray(31, '0') + '\0'), "byte 0x00"},
        {"lone CR inside row", withRow(7, QByteArray(15, '0') + '\r' + QByteArray(16, '0')), "byte 0x0D"},
        {"UTF-8 letter", withRow(7, QByteArray(30, '0') + "\xc3\xa9"), "byte 0xC3"},
    };
    for (const Malformed& m : cases) {
        SCOPED_TRACE(m.name);
        const QString map = path("bad.txt");
        const QString out = path("bad.ico");
        ASSERT_TRUE(writeAll(map, m.text));
        // Planted so that the check below proves the tool removes an existing output when it
        // fails; a leftover icon could otherwise pass for a fresh one.
        ASSERT_TRUE(writeAll(out, "stale icon from an earlier run"));
        const ToolRun run = runMkico({map, out});
        EXPECT_FALSE(run.crashed);
        EXPECT_NE(run.exitCode, 0);
        // The path must appear just as it was given on the command line.
        EXPECT_TRUE(run.stdErr.contains(map)) << "message names the map: " << run.stdErr.toStdString();
        EXPECT_TRUE(run.stdErr.contains(QLatin1String(m.messageMentions))) << run.stdErr.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << "no icon is left behind";
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral(".tmp")));
    }
}

TEST_F(IconTool, ReportsTheLineAndColumnOfABadCharacter)
{
    // line 1 is a comment, so map row 4 (0-based 3) is line 5; the 'x' is in column 9
    const QByteArray text = "# header\n" + withRow(3, QByteArray(8, '.') + 'x' + QByteArray(23, '.'));
    ASSERT_TRUE(writeAll(path("bad.txt"), text));
    const ToolRun run = runMkico({path("bad.txt"), path("bad.ico")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.stdErr.contains(path("bad.txt") + QStringLiteral(":5:9:"))) << run.stdErr.toStdString();
}

struct BadInvocation {
    const char* name;
    QStringList args;   // "@" is replaced by the temporary directory
};

TEST_F(IconTool, RejectsBadInvocations)
{
    // A valid map, so that the cases using it can only fail because of their arguments.
    ASSERT_TRUE(writeAll(path("good.txt"), syntheticMap()));
    const BadInvocation cases[] = {
        {"no arguments", {}},
        {"map only", {QStringLiteral("@/good.txt")}},
        {"three arguments", {QStringLiteral("@/good.txt"), QStringLiteral("@/a.ico"), QStringLiteral("@/b.ico")}},
        {"missing map", {QStringLiteral("@/none.txt"), QStringLiteral("@/a.ico")}},
        {"map is a directory", {QStringLiteral("@"), QStringLiteral("@/a.ico")}},
        {"output directory missing", {QStringLiteral("@/good.txt"), QStringLiteral("@/no/such/dir/a.ico")}},
    };
    for (const BadInvocation& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args;
        // The copy is needed because replace changes the string in place and the case table is
        // const. A lone "@" becomes the directory itself, which is the case of a directory given
        // as the map.
        for (const QString& a : c.args)
            args << QString(a).replace(QLatin1Char('@'), dir_.path());
        const ToolRun run = runMkico(args);
        EXPECT_FALSE(run.crashed);
        EXPECT_NE(run.exitCode, 0);
        // The wording is left open here; the tool just has to say something on standard error.
        EXPECT_FALSE(run.stdErr.trimmed().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path("a.ico")));
    }
}

} // namespace
