// What the program knows of an icon, told to the user: a good cell's tip names the file and
// the frames it holds with the one shown marked; a load-error cell's tip and the Bad File
// List line give the reason; `zintara --info FILE...` prints the same on the terminal
// without a display and ends with 0 only when every file is good.
#include "IcoWriter.h"
#include "TestSupport.h"
#include "app/IconInfo.h"
#include "grid/Grid.h"
#include "ico/IconReader.h"
#include "platform/files/FileNames.h"
#include "platform/controls/PictureControls.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"
#include "ScratchDir.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace testing_support;

namespace {

QByteArray pngBytes(int side, const QColor& color) { return icowriter::pngFrame(icowriter::solid(side, side, color)); }

// A bitmap frame: header, palette for 8 bits, pixels, AND mask.
QByteArray bitmapFrame(int side, int bits)
{
    // The explicit length keeps the fourth byte, which is zero and would otherwise end the string.
    // The 256 entries are all alike, so the pixel index 1 used below finds the same colour as any
    // other index would.
    const QByteArray palette = bits == 8 ? QByteArray("\x40\x80\xc0\x00", 4).repeated(256) : QByteArray();
    // Pixel rows get no padding here, so a side must give rows of whole 4-byte units: 16 pixels at
    // 8 bits are 16 bytes a row, 32 at 32 bits are 128. Mask rows are rounded up to 32 bits: side
    // 16 gives (16 + 31) / 32 = 1 unit, 4 bytes a row, 64 in all. The zero mask leaves every pixel
    // opaque.
    return icowriter::Dib{side, side, bits, 0, {}, QByteArray(side * side * bits / 8, bits == 8 ? '\x01' : '\x7f'),
                          QByteArray(((side + 31) / 32) * 4 * side, '\0'), 40, true, palette}
        .bytes();
}

// The three fixtures: a good icon of three frames (32 × 32 at 32 bits, 16 × 16 at 8 bits,
// a 256 × 256 PNG), the same cut short, and a PNG image under an .ico name.
struct Fixtures {
    // The directory must already exist, as the files are written straight into it.
    explicit Fixtures(const QString& dir)
    {
        const QByteArray multi = icowriter::iconOf({icowriter::square(32, bitmapFrame(32, 32), 32),
                                                    icowriter::square(16, bitmapFrame(16, 8), 8),
                                                    icowriter::square(256, pngBytes(256, QColor(10, 200, 30)))});
        writeFile(dir + "/multi.ico", multi);
        // The cut at 200 bytes leaves the icon's directory whole (6 + 3 × 16 = 54 bytes), but the
        // first frame's 4096 pixel bytes alone run past it. The reader can therefore still list
        // three frames while none of them can be read.
        writeFile(dir + "/truncated.ico", multi.left(200));
        // These are bare PNG bytes with no icon directory, so the reader has to go by the content;
        // the file counts as good with a single frame.
        writeFile(dir + "/renamed-png.ico", pngBytes(48, QColor(200, 20, 20)));
    }
    // The 32×32 frame is the one marked because it fits a 32 px cell, though the 256×256 one is
    // larger.
    const QString multiFrames = QString::fromUtf8("32×32 32-bit (shown) · 16×16 8-bit · 256×256 PNG");
    const QString pngFrames = QString::fromUtf8("48×48 PNG (shown)");
};

// GoogleTest builds a new fixture object for each test, so the three files are written afresh
// before every test body runs.
class IconFacts : public ::testing::Test {
protected:
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    // The expected reason comes from the reader itself, so most checks show that its text is
    // passed on unchanged and do not fix its wording.
    QString reasonOf(const QString& name) const { return rt::ico::readIconFile(rt::nameToBytes(at(name))).error; }

    ProgramDir program;
    ScratchDir dir;
    // Must stay below dir: members are initialised in the order they are declared, and this one
    // writes into dir.path().
    Fixtures fixtures{dir.path()};
};

} // namespace

TEST_F(IconFacts, CellTipsNameTheFileAndItsFramesOrWhyItCannotBeShown)
{
    std::vector<std::pair<QStringList, QStringList>> windows;  // names, tips
    // Set up before the main window is shown, because the Bad File List opens during that call.
    // The names and tips are copied out here since the checks run later, when the form may be
    // gone. The cast to a reference throws if some other form opens.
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
    // Guards the comparisons below: an empty reason would make the expected tip and the shown one
    // agree without saying anything.
    ASSERT_TRUE(truncatedReason.contains("outside the file")) << truncatedReason.toStdString();
    struct Case {
        int cell;
        QString tip;
    };
    // The cell index follows the sorted list. A tip is the file name, a line break, then the
    // frames line for a good file or the reason for a bad one.
    for (const Case& c : {Case{0, "multi.ico\n" + fixtures.multiFrames},
                          Case{1, "renamed-png.ico\n" + fixtures.pngFrames},
                          Case{2, "truncated.ico\n" + truncatedReason}}) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(form.IconImage[c.cell].toolTip(), c.tip);
    }
    // The Bad File List holds only the name; the reason is the line's tip.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].first, QStringList{"truncated.ico"});
    // Unlike the cell's tip, this one leaves out the file name, which the line itself already
    // shows.
    EXPECT_EQ(windows[0].second, QStringList{truncatedReason});
}

TEST_F(IconFacts, TheFramesLineMarksTheFrameShownAndTheUnreadableOnes)
{
    using rt::ico::FrameInfo;
    // The frames are filled in by hand, so each form of the text can be tried without a file that
    // produces it.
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
    // The text of the problem does not appear in the line; its presence alone turns the mark into
    // "(unreadable)".
    c.problem = "its PNG stream is damaged";
    FrameInfo d;
    d.width = 20;
    d.height = 10;  // a size the directory gives, nothing said of its depth
    EXPECT_EQ(GRID_FramesText(QList<FrameInfo>{a, b, c, d}),
              QString::fromUtf8("16×16 4-bit · 32×32 32-bit (shown) · 48×48 PNG (unreadable) · 20×10"));
    // Qt treats a null and an empty string as equal, so either one passes for an icon without
    // frames.
    EXPECT_EQ(GRID_FramesText(QList<FrameInfo>{}), QString());
}

namespace {

struct ProgramRun {
    // Stays -1 when the program did not start, crashed or ran too long, so it cannot be mistaken
    // for one of the exit codes 0, 1 and 2 expected below.
    int status = -1;
    QString out, err;
};

// The real program, with no display of any kind in its environment.
ProgramRun zintara(const QStringList& arguments, const QString& workDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, or a platform chosen for the test run would be inherited and hide
    // a need for a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    p.setProcessEnvironment(env);
    // Relative file names in the arguments are resolved against this directory.
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(ZINTARA_BIN_DIR "/zintara"), arguments);
    // After 30 seconds the result is the default one, status -1 with no output, and the destructor
    // of QProcess kills whatever still runs.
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
    // Each row is one run. The lines come in the order of the arguments, a bad file does not stop
    // those after it, and the name is printed as it was given, relative or full.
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
        // The whole output is compared, so each line, the last included, must end in a line break
        // and nothing else may be printed.
        EXPECT_EQ(r.out, c.lines.join('\n') + '\n');
        // A bad file is a normal answer on standard output; standard error stays empty even when
        // the status is 1.
        EXPECT_EQ(r.err, QString());
    }
    // Without a file it is a wrong command line.
    const ProgramRun none = zintara({"--info"}, dir.path());
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.err.contains("--info")) << none.err.toStdString();
    EXPECT_EQ(none.out, QString());
}

namespace {

// The real program through the shell, so that names reach it as bytes; its output as bytes.
struct RawRun {
    int status = -1;
    QByteArray out, err;
};
// The arguments are spliced into a shell script, so the caller must quote each one. They must also
// be plain ASCII, because QProcess encodes the script again; other bytes are written as printf
// escapes that the shell turns into bytes.
RawRun zintaraRaw(const QByteArray& shellArguments, const QString& workDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    // The word after the script becomes $0, which lets the program's path be quoted without being
    // pasted into the script. With exec the program takes the shell's place, so the status and a
    // kill concern the program itself.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + QString::fromLatin1(shellArguments),
             QStringLiteral(ZINTARA_BIN_DIR "/zintara")});
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

// Depth, format and problem are JSON values and not plain types so that a caller can pass null for
// them.
QJsonObject frameJson(int w, int h, QJsonValue depth, QJsonValue format, bool best, QJsonValue problem = QJsonValue::Null)
{
    return QJsonObject{{"width", w}, {"height", h}, {"depth", depth}, {"format", format}, {"best", best}, {"problem", problem}};
}

} // namespace

TEST_F(IconFacts, InfoJsonIsOneArrayWithAnObjectPerFile)
{
    // Two bad files among four still give one complete document, with status 1 and nothing on
    // standard error.
    const ProgramRun r = zintara({"--info", "--json", "multi.ico", "truncated.ico", "renamed-png.ico", "gone.ico"}, dir.path());
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << r.out.toStdString();
    ASSERT_TRUE(doc.isArray());
    const QJsonArray files = doc.array();
    ASSERT_EQ(files.size(), 4);

    // The frames as the reader saw them, in directory order, the best for a 32 px cell marked.
    const rt::ico::Decoded truncated = rt::ico::readIconFile(rt::nameToBytes(at("truncated.ico")));
    ASSERT_EQ(truncated.frames.size(), 3);
    QJsonArray truncatedFrames;
    // No frame of the cut file can be read, so each one has a problem, a null format and no best
    // mark. Sizes and depths are taken from the reader, whose directory entries survived the cut.
    for (const rt::ico::FrameInfo& f : truncated.frames) {
        ASSERT_FALSE(f.problem.isEmpty());
        truncatedFrames.append(frameJson(f.width, f.height, f.depth, QJsonValue::Null, false, f.problem));
    }
    // A PNG frame has its depth here, 32, although the text line leaves it out. A missing file has
    // an empty frames array, not null. Key order plays no part in comparing QJsonObject values;
    // the layout has a test of its own.
    const QJsonObject want[] = {
        {{"path", "multi.ico"}, {"verdict", "good"}, {"reason", QJsonValue::Null},
         {"frames", QJsonArray{frameJson(32, 32, 32, "bitmap", true), frameJson(16, 16, 8, "bitmap", false),
                               frameJson(256, 256, 32, "png", false)}}},
        {{"path", "truncated.ico"}, {"verdict", "bad"}, {"reason", reasonOf("truncated.ico")}, {"frames", truncatedFrames}},
        {{"path", "renamed-png.ico"}, {"verdict", "good"}, {"reason", QJsonValue::Null},
         {"frames", QJsonArray{frameJson(48, 48, 32, "png", true)}}},
        {{"path", "gone.ico"}, {"verdict", "bad"}, {"reason", reasonOf("gone.ico")}, {"frames", QJsonArray{}}},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(files[i].toObject(), want[i]) << QJsonDocument(files[i].toObject()).toJson().toStdString();
    }

    // The exit status is the one of --info: 0 only when every file is good, 2 for a usage error.
    EXPECT_EQ(zintara({"--info", "--json", "multi.ico", at("renamed-png.ico")}, dir.path()).status, 0);
    const ProgramRun none = zintara({"--info", "--json"}, dir.path());
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, QString());
    // Without --info the option is refused as a usage error, even though the file named is good.
    const ProgramRun alone = zintara({"--json", "multi.ico"}, dir.path());
    EXPECT_EQ(alone.status, 2);
    EXPECT_TRUE(alone.err.contains("--json")) << alone.err.toStdString();
    EXPECT_EQ(alone.out, QString());
}

TEST_F(IconFacts, InfoJsonWritesOneFrameALineInAFixedLayout)
{
    const ProgramRun r = zintara({"--info", "--json", "renamed-png.ico", "gone.ico"}, dir.path());
    EXPECT_EQ(r.status, 1);
    // Compared as text because parsing would hide the layout. The two files show both forms of
    // frames, one line per frame and a bare [] when there are none, and the comma that stands
    // between objects but not after the last.
    EXPECT_EQ(r.out, QStringLiteral(
        "[\n"
        "  {\n"
        "    \"path\": \"renamed-png.ico\",\n"
        "    \"verdict\": \"good\",\n"
        "    \"reason\": null,\n"
        "    \"frames\": [\n"
        "      {\"width\": 48, \"height\": 48, \"depth\": 32, \"format\": \"png\", \"best\": true, \"problem\": null}\n"
        "    ]\n"
        "  },\n"
        "  {\n"
        "    \"path\": \"gone.ico\",\n"
        "    \"verdict\": \"bad\",\n"
        "    \"reason\": \"the file does not exist\",\n"
        "    \"frames\": []\n"
        "  }\n"
        "]\n"));
}

TEST_F(IconFacts, InfoKeepsNamesThatAreNotUtf8AndEscapesControlCharacters)
{
    const QByteArray icon = icowriter::iconOf({icowriter::square(32, bitmapFrame(32, 32), 32)});
    const QByteArray latin1 = QByteArray("caf\xe9.ico");       // not UTF-8
    // The literal is in two parts because b is a hex digit and would be read as part of the escape
    // \xfe.
    const QByteArray broken = QByteArray("a\xff\xfe" "b.ico");  // not UTF-8
    const QByteArray controls = QByteArray("line\nbreak\x01\x7f.ico");
    const QByteArray utf8 = QByteArray("caf\xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x99\x82.ico");  // é, U+2028, an emoji
    for (const QByteArray& name : {latin1, broken, controls, utf8}) {
        // By the bytes: the test's locale need not be UTF-8.
        const QByteArray path = rt::nameToBytes(dir.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << name.toStdString();
        EXPECT_EQ(::write(fd, icon.constData(), size_t(icon.size())), icon.size());
        ::close(fd);
    }
    // The same four names in octal, in the same order: \351 is 0xe9, \377\376 are 0xff 0xfe. The
    // double quotes keep spaces and the inner line break within one argument, and $(...) strips
    // only trailing line breaks, which these names lack.
    const QByteArray args = "--info --json \"$(printf 'caf\\351.ico')\" \"$(printf 'a\\377\\376b.ico')\" "
                            "\"$(printf 'line\\nbreak\\001\\177.ico')\" \"$(printf 'caf\\303\\251 \\342\\200\\250 \\360\\237\\231\\202.ico')\"";
    const RawRun r = zintaraRaw(args, dir.path());
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    // Every byte that is not UTF-8 as the escape \udcXX, lossless; the document is UTF-8.
    EXPECT_TRUE(r.out.contains(R"("path": "caf\udce9.ico")")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(R"("path": "a\udcff\udcfeb.ico")")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(R"("path": "line\nbreak\u0001\u007f.ico")")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\"path\": \"caf\xc3\xa9 \\u2028 \xf0\x9f\x99\x82.ico\"")) << r.out.toStdString();
    // Decoding replaces any invalid byte, so the round trip gives the same bytes only if the whole
    // output is UTF-8.
    EXPECT_EQ(QString::fromUtf8(r.out).toUtf8(), r.out);
    EXPECT_EQ(r.out.count("\"verdict\": \"good\""), 4);
    const QJsonDocument doc = QJsonDocument::fromJson(r.out);
    ASSERT_TRUE(doc.isArray());
    EXPECT_EQ(doc.array().size(), 4);
    EXPECT_EQ(doc.array()[2].toObject()["path"].toString(), QStringLiteral("line\nbreak\x01\x7f.ico"));

    // The lines of --info give the name's own bytes back, as the shell gave them.
    const RawRun text = zintaraRaw("--info \"$(printf 'a\\377\\376b.ico')\"", dir.path());
    EXPECT_EQ(text.status, 0);
    EXPECT_TRUE(text.out.startsWith(broken + ": good: ")) << text.out.toStdString();
}

TEST_F(IconFacts, InfoLinesWriteControlCharactersAsEscapesAndKeepTheOtherBytes)
{
    // Each name below gets the bytes of the good three-frame icon, so the verdict does not depend
    // on the name.
    const QByteArray bytes = readFile(at("multi.ico"));
    const QByteArray base = rt::nameToBytes(dir.path()) + "/";
    for (const QByteArray& name : {QByteArray("e\x1b]0;X\x07.ico"), QByteArray("a\necho PWNED\n.ico"),
                                   QByteArray("evil\xe2\x80\xaeocsid.ico"), QByteArray("b\xff.ico")}) {
        // By the name's bytes: QFile would write a name that is not UTF-8 as another.
        const int fd = ::open((base + name).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    // The last name is never created, which tries the escapes on a bad line as well and makes the
    // status 1.
    const QStringList files{rt::nameFromBytes(QByteArray("e\x1b]0;X\x07.ico")), rt::nameFromBytes(QByteArray("a\necho PWNED\n.ico")),
                            rt::nameFromBytes(QByteArray("evil\xe2\x80\xaeocsid.ico")), rt::nameFromBytes(QByteArray("b\xff.ico")),
                            rt::nameFromBytes(QByteArray("gone\x1b[2J.ico"))};
    const IconInfo info = APP_IconInfo(files, dir.path());
    const QString good = ": good: " + fixtures.multiFrames;
    EXPECT_EQ(info.text, "e\\u001B]0;X\\u0007.ico" + good + "\n" + "a\\u000Aecho PWNED\\u000A.ico" + good + "\n" +
                             "evil\\u202Eocsid.ico" + good + "\n" + rt::nameFromBytes(QByteArray("b\xff.ico")) + good + "\n" +
                             "gone\\u001B[2J.ico: bad: " + reasonOf("gone.ico") + "\n");
    EXPECT_EQ(info.status, 1);
    // One line per file, and nothing for the terminal to act on.
    EXPECT_EQ(info.text.count('\n'), 5);
    EXPECT_FALSE(rt::hasControlCharacters(QString(info.text).remove('\n')));
}

TEST(JsonString, EscapesWhatIsNotPlainTextAndNothingElse)
{
    struct Case {
        QString text;
        const char* json;
    };
    // QChar(0) is used because a literal would end at the zero. The last two rows are the halves
    // of the emoji's pair, U+D83D and U+DE42: together they stay as text, but alone they have no
    // UTF-8 form and must be escaped.
    const Case cases[] = {
        {"", R"("")"},
        {"plain.ico", R"("plain.ico")"},
        {"say \"hi\"\\now", R"("say \"hi\"\\now")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {QString(QChar(0)) + QChar(0x1f) + QChar(0x7f), R"("\u0000\u001f\u007f")"},
        {QString::fromUtf8("caf\xc3\xa9/\xe6\x97\xa5"), "\"caf\xc3\xa9/\xe6\x97\xa5\""},
        {QString(QChar(0x2028)) + QChar(0x2029), R"("\u2028\u2029")"},
        {QString(QChar(0x85)) + QChar(0x9b) + QChar(0x9f), R"("\u0085\u009b\u009f")"},  // C1
        {QString(QChar(0x202a)) + QChar(0x202e) + QChar(0x2066) + QChar(0x2069), R"("\u202a\u202e\u2066\u2069")"},
        {QString::fromUtf8("\xf0\x9f\x99\x82"), "\"\xf0\x9f\x99\x82\""},  // a pair stays as it is
        {rt::nameFromBytes(QByteArray("a\xff")), R"("a\udcff")"},
        {QString(QChar(0xd83d)) + 'x', R"("\ud83dx")"},  // a lone high surrogate
        {QString(QChar(0xde42)), R"("\ude42")"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.json);
        EXPECT_EQ(APP_JsonString(k.text).toUtf8(), QByteArray(k.json));
    }
}
