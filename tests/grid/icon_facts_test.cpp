// What the program knows of an icon, told to the user: a good cell's tip names the file and
// the frames it holds with the one shown marked; a load-error cell's tip and the Bad File
// List line give the reason; `zintara --info FILE...` prints the same on the terminal
// without a display and ends with 0 only when every file is good.
#include "IcoWriter.h"
#include "TestSupport.h"
#include "grid/Grid.h"
#include "ico/IconReader.h"
#include "platform/files/FileNames.h"
#include "platform/controls/PictureControls.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QByteArray pngBytes(int side, const QColor& color) { return icowriter::pngFrame(icowriter::solid(side, side, color)); }

// A bitmap frame: header, palette for 8 bits, pixels, AND mask.
QByteArray bitmapFrame(int side, int bits)
{
    const QByteArray palette = bits == 8 ? QByteArray("\x40\x80\xc0\x00", 4).repeated(256) : QByteArray();
    return icowriter::Dib{side, side, bits, 0, {}, QByteArray(side * side * bits / 8, bits == 8 ? '\x01' : '\x7f'),
                          QByteArray(((side + 31) / 32) * 4 * side, '\0'), 40, true, palette}
        .bytes();
}

// The three fixtures: a good icon of three frames (32 × 32 at 32 bits, 16 × 16 at 8 bits,
// a 256 × 256 PNG), the same cut short, and a PNG image under an .ico name.
struct Fixtures {
    explicit Fixtures(const QString& dir)
    {
        const QByteArray multi = icowriter::iconOf({icowriter::square(32, bitmapFrame(32, 32), 32),
                                                    icowriter::square(16, bitmapFrame(16, 8), 8),
                                                    icowriter::square(256, pngBytes(256, QColor(10, 200, 30)))});
        writeFile(dir + "/multi.ico", multi);
        writeFile(dir + "/truncated.ico", multi.left(200));
        writeFile(dir + "/renamed-png.ico", pngBytes(48, QColor(200, 20, 20)));
    }
    const QString multiFrames = QString::fromUtf8("32×32 32-bit (shown) · 16×16 8-bit · 256×256 PNG");
    const QString pngFrames = QString::fromUtf8("48×48 PNG (shown)");
};

class IconFacts : public ::testing::Test {
protected:
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    QString reasonOf(const QString& name) const { return rt::ico::readIconFile(rt::nameToBytes(at(name))).error; }

    ProgramDir program;
    QTemporaryDir dir;
    Fixtures fixtures{dir.path()};
};

} // namespace

TEST_F(IconFacts, CellTipsNameTheFileAndItsFramesOrWhyItCannotBeShown)
{
    std::vector<std::pair<QStringList, QStringList>> windows;  // names, tips
    ModalCloser closer([&](rt::Form& f) {
        const rt::ListBox& list = dynamic_cast<BadFileListForm&>(f).FileList;
        QStringList tips;
        for (int i = 0; i < list.listCount(); ++i)
            tips << list.itemToolTip(i);
        windows.push_back({itemsOf(list), tips});
    });
    MainForm form;
    ASSERT_TRUE(showMainWindow(form, dir.path()));
    // Sorted: multi.ico, renamed-png.ico, truncated.ico.
    ASSERT_EQ(form.FileList.listCount(), 3);
    const QString truncatedReason = reasonOf("truncated.ico");
    ASSERT_TRUE(truncatedReason.contains("outside the file")) << truncatedReason.toStdString();
    struct Case {
        int cell;
        QString tip;
    };
    for (const Case& c : {Case{0, "multi.ico\n" + fixtures.multiFrames},
                          Case{1, "renamed-png.ico\n" + fixtures.pngFrames},
                          Case{2, "truncated.ico\n" + truncatedReason}}) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(form.IconImage[c.cell].toolTip(), c.tip);
    }
    // The Bad File List holds only the name; the reason is the line's tip.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].first, QStringList{"truncated.ico"});
    EXPECT_EQ(windows[0].second, QStringList{truncatedReason});
}

TEST_F(IconFacts, TheFramesLineMarksTheFrameShownAndTheUnreadableOnes)
{
    using rt::ico::FrameInfo;
    FrameInfo a;
    a.width = a.height = 16;
    a.depth = 4;
    FrameInfo b;
    b.width = b.height = 32;
    b.depth = 32;
    b.chosen = true;
    FrameInfo c;
    c.width = c.height = 48;
    c.png = true;
    c.problem = "its PNG stream is damaged";
    FrameInfo d;
    d.width = 20;
    d.height = 10;  // a size the directory gives, nothing said of its depth
    EXPECT_EQ(GRID_FramesText(QList<FrameInfo>{a, b, c, d}),
              QString::fromUtf8("16×16 4-bit · 32×32 32-bit (shown) · 48×48 PNG (unreadable) · 20×10"));
    EXPECT_EQ(GRID_FramesText(QList<FrameInfo>{}), QString());
}

namespace {

struct ProgramRun {
    int status = -1;
    QString out, err;
};

// The real program, with no display of any kind in its environment.
ProgramRun zintara(const QStringList& arguments, const QString& workDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(ZINTARA_BIN_DIR "/zintara"), arguments);
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST_F(IconFacts, InfoPrintsAVerdictPerFileWithoutADisplay)
{
    struct Case {
        const char* what;
        QStringList files;
        int status;
        QStringList lines;
    };
    const QString multi = "multi.ico: good: " + fixtures.multiFrames;
    const QString png = "renamed-png.ico: good: " + fixtures.pngFrames;
    const QString truncated = "truncated.ico: bad: " + reasonOf("truncated.ico");
    const QList<Case> cases = {
        {"good ones", {"multi.ico", "renamed-png.ico"}, 0, {multi, png}},
        {"one bad among them", {"multi.ico", "truncated.ico", "renamed-png.ico"}, 1, {multi, truncated, png}},
        {"a missing file", {"gone.ico"}, 1, {"gone.ico: bad: " + reasonOf("gone.ico")}},
        {"by full name", {at("multi.ico")}, 0, {at("multi.ico") + ": good: " + fixtures.multiFrames}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun r = zintara(QStringList{"--info"} + c.files, dir.path());
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_EQ(r.out, c.lines.join('\n') + '\n');
        EXPECT_EQ(r.err, QString());
    }
    // Without a file it is a wrong command line.
    const ProgramRun none = zintara({"--info"}, dir.path());
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.err.contains("--info")) << none.err.toStdString();
    EXPECT_EQ(none.out, QString());
}
