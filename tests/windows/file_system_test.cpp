// The main window on the real file system: long and unusable saved directories, volumes
// that come and go, symbolic links, and directories whose entries are not plain files or
// whose names are not valid UTF-8. Driven through the program's real start-up.
#include "TestSupport.h"
#include "ScratchDir.h"

#include "app/App.h"
#include "grid/Grid.h"
#include "platform/base/Error.h"
#include "platform/services/Clipboard.h"
#include "platform/files/Directories.h"
#include "platform/files/Drives.h"
#include "platform/files/FileNames.h"
#include "settings/SavedSettings.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <climits>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// The bad-file windows of a run, each closed as soon as it is up, with the names it listed.
class BadFileWindows {
public:
    BadFileWindows()
        : closer_([this](rt::Form& form) {
              auto* bad = dynamic_cast<BadFileListForm*>(&form);
              ASSERT_NE(bad, nullptr) << "a modal window other than the bad-file list opened";
              QStringList names;
              for (int i = 0; i < bad->FileList.listCount(); ++i)
                  names << bad->FileList.list(i);
              lists_.push_back(names);
          })
    {
    }
    const std::vector<QStringList>& lists() const { return lists_; }

private:
    std::vector<QStringList> lists_;
    ModalCloser closer_;
};

QByteArray bytesOf(const QString& dir, const QByteArray& name) { return rt::nameToBytes(dir) + '/' + name; }

void writeBytes(const QByteArray& path, const QByteArray& content)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

QStringList entryNames(const MainForm& f)
{
    QStringList out;
    for (const IconEntry& e : f.IconEntries)
        out << e.FileName;
    return out;
}

// A directory whose absolute path is exactly `length` characters, made of short parts.
QString dirOfLength(const QString& base, int length)
{
    QString p = base;
    while (p.size() < length) {
        const int part = std::min(60, length - int(p.size()) - 1);
        if (part < 1) {
            p = p.left(p.lastIndexOf('/'));
            continue;
        }
        p += '/' + QString(part, QChar('d'));
    }
    EXPECT_TRUE(QDir().mkpath(p));
    return p;
}

void quit()
{
    APP_Quit();
}

// ---- Last Dir read back in full -------------------------------------------------------------

TEST(LastDir, APathLongerThan199CharactersIsReadBackInFullAndKept)
{
    ProgramDir prog;
    EndRecorder end;
    ScratchDir tmp;
    const QString deep = dirOfLength(tmp.path(), 320);
    writeIcons(deep, {"a.ico"});
    ASSERT_EQ(deep.size(), 320);
    writeLastDirIni(prog.path(), deep);
    BadFileWindows bad;
    MainForm& f = startProgram();
    EXPECT_EQ(f.DirList.path(), deep);
    EXPECT_EQ(f.FileList.path(), deep);
    EXPECT_EQ(entryNames(f), QStringList{deep + "/a.ico"});
    quit();
    EXPECT_EQ(savedLastDir(prog.path()), deep);
}

struct CutCase {
    const char* name;
    int tail;  // characters after an existing directory of 199 characters
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutValue : public ::testing::TestWithParam<CutCase> {};

// The first 199 characters of the value name a directory that exists; the value does not.
TEST_P(CutValue, IsNeverUsedAsADirectory)
{
    ProgramDir prog;
    EndRecorder end;
    ScratchDir tmp;
    const QString ancestor = dirOfLength(tmp.path(), 199);
    writeIcons(ancestor, {"wrong.ico"});
    const QString saved = ancestor + "/" + QString(GetParam().tail, QChar('x'));
    writeLastDirIni(prog.path(), saved);
    MainForm& f = startProgram();
    EXPECT_EQ(f.DirList.path(), prog.path());
    EXPECT_EQ(f.FileList.path(), prog.path());
    quit();
    EXPECT_EQ(savedLastDir(prog.path()), prog.path());
}

INSTANTIATE_TEST_SUITE_P(Lengths, CutValue,
                         ::testing::Values(CutCase{"ReadWhole", 300}, CutCase{"LongerThanAnyPath", 5000}),
                         [](const ::testing::TestParamInfo<CutCase>& p) { return std::string(p.param.name); });

TEST(LastDir, AValueLongerThanAnyPathReadsAsNone)
{
    ProgramDir prog;
    ASSERT_TRUE(QDir::setCurrent(prog.path()));
    writeLastDirIni(prog.path(), "/" + QString(5000, QChar('y')));
    CFG_Init();
    EXPECT_EQ(CFG_GetLastDir(), QString());
    writeLastDirIni(prog.path(), "/" + QString(4094, QChar('y')));
    EXPECT_EQ(CFG_GetLastDir().size(), 4095);
}

// ---- unusable saved directories ---------------------------------------------------------------

TEST(LastDir, ADirectoryThatCanBeEnteredButNotListedCountsAsUnusable)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root; run the tests as another user for this case";
    ProgramDir prog;
    EndRecorder end;
    ScratchDir tmp;
    writeIcons(prog.path(), {"p.ico"});
    const QString closed = tmp.path() + "/enter-only";
    ASSERT_TRUE(QDir().mkpath(closed));
    writeIcons(closed, {"hidden.ico"});
    ASSERT_EQ(::chmod(rt::nameToBytes(closed).constData(), 0111), 0);
    writeLastDirIni(prog.path(), closed);
    MainForm& f = startProgram();
    EXPECT_EQ(f.DirList.path(), prog.path());
    EXPECT_EQ(f.FileList.path(), prog.path());
    EXPECT_EQ(entryNames(f), QStringList{prog.path() + "/p.ico"});
    EXPECT_GT(f.DirList.listWidget()->count(), 0);
    quit();
    EXPECT_EQ(savedLastDir(prog.path()), prog.path());
    ::chmod(rt::nameToBytes(closed).constData(), 0755);
}

struct SaveCase {
    const char* name;
    bool savedGood;      // the file holds a directory that can be used
    QString (*dir)(const QString& tmp);  // what the run saves
    bool replaces;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveLastDir : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveLastDir, NeverPutsAnEmptyOrUnusableDirectoryOverAGoodOne)
{
    const SaveCase& c = GetParam();
    ProgramDir prog;
    EndRecorder end;
    ScratchDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/good") && QDir().mkpath(tmp.path() + "/other"));
    const QString before = c.savedGood ? tmp.path() + "/good" : tmp.path() + "/gone";
    writeLastDirIni(prog.path(), before);
    ASSERT_TRUE(QDir::setCurrent(prog.path()));
    CFG_Init();
    const QString dir = c.dir(tmp.path());
    APP_SetLastDir(dir);
    quit();
    EXPECT_EQ(end.count(), 1);
    bool found = false;
    EXPECT_EQ(savedLastDir(prog.path(), &found), c.replaces ? dir : before);
    EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveLastDir,
    ::testing::Values(
        SaveCase{"EmptyOverGood", true, [](const QString&) { return QString(); }, false},
        SaveCase{"MissingOverGood", true, [](const QString& base) { return base + "/missing"; }, false},
        SaveCase{"FileOverGood", true, [](const QString& base) {
                     writeFile(base + "/plain", "x");
                     return base + "/plain";
                 }, false},
        SaveCase{"GoodOverGood", true, [](const QString& base) { return base + "/other"; }, true},
        SaveCase{"GoodOverUnusable", false, [](const QString& base) { return base + "/other"; }, true},
        SaveCase{"EmptyOverUnusable", false, [](const QString&) { return QString(); }, true}),
    [](const ::testing::TestParamInfo<SaveCase>& p) { return std::string(p.param.name); });

TEST(SaveLastDir, AnEnterOnlyDirectoryDoesNotReplaceAGoodOne)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root; run the tests as another user for this case";
    ProgramDir prog;
    ScratchDir tmp;
    const QString good = tmp.path() + "/good", closed = tmp.path() + "/closed";
    ASSERT_TRUE(QDir().mkpath(good) && QDir().mkpath(closed));
    ASSERT_EQ(::chmod(rt::nameToBytes(closed).constData(), 0111), 0);
    writeLastDirIni(prog.path(), good);
    ASSERT_TRUE(QDir::setCurrent(prog.path()));
    EndRecorder end;
    CFG_Init();
    APP_SetLastDir(closed);
    quit();
    EXPECT_EQ(savedLastDir(prog.path()), good);
    ::chmod(rt::nameToBytes(closed).constData(), 0755);
}

// ---- the drive list follows the machine --------------------------------------------------------

struct Volumes {
    Volumes() { clearTestVolumes(); }
    ~Volumes() { clearTestVolumes(); }
};

TEST(DriveList, AVolumeMountedWhileTheProgramRunsIsListedWhenTheListOpens)
{
    Volumes volumes;
    ProgramDir prog;
    EndRecorder end;
    ScratchDir volume;
    MainForm& f = startProgram();
    QComboBox* combo = f.DriveList.comboBox();
    addTestVolume(volume.path(), "Late");
    const QString text = rt::drives::textOf(volume.path());
    EXPECT_LT(combo->findText(text), 0);
    combo->showPopup();
    settle();
    EXPECT_GE(combo->findText(text), 0);
    EXPECT_EQ(combo->currentText(), f.DriveList.drive());
    EXPECT_EQ(f.DriveList.drive(), rt::drives::textOf(prog.path()));
    combo->hidePopup();
}

TEST(DriveList, ShowsTheVolumeOfTheDirectoryAfterWalkingUpOutOfAVolume)
{
    Volumes volumes;
    ProgramDir prog;
    EndRecorder end;
    ScratchDir outer;
    const QString root = outer.path() + "/mnt";
    ASSERT_TRUE(QDir().mkpath(root + "/sub"));
    addTestVolume(root, "Inner");
    writeLastDirIni(prog.path(), root + "/sub");
    MainForm& f = startProgram();
    ASSERT_EQ(f.DirList.path(), root + "/sub");
    EXPECT_EQ(f.DriveList.drive(), rt::drives::textOf(root));

    // Up to the directory that holds the volume: the row of that ancestor, opened by Enter.
    f.DirList.setListIndex(-3);
    ASSERT_EQ(f.DirList.list(-3), outer.path());
    f.DirList.setFocus();
    QTest::keyClick(f.DirList.listWidget(), Qt::Key_Return);
    settle();
    ASSERT_EQ(f.DirList.path(), outer.path());
    EXPECT_EQ(f.DriveList.drive(), rt::drives::textOf(outer.path()));
    EXPECT_EQ(f.DriveList.comboBox()->currentText(), f.DriveList.drive());
    EXPECT_NE(f.DriveList.drive(), rt::drives::textOf(root));
}

// What the window shows, to compare before and after a drive error.
struct Shown {
    QString drive, dirPath, filePath, curDir;
    QStringList entries;
    int selected = -1;
    bool operator==(const Shown&) const = default;
};

Shown shown(const MainForm& f)
{
    return {f.DriveList.drive(), f.DirList.path(), f.FileList.path(), rt::CurDir(), entryNames(f), GRID_Selected()};
}

void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "{drive " << s.drive.toStdString() << ", dir " << s.dirPath.toStdString() << ", files "
        << s.filePath.toStdString() << ", cur " << s.curDir.toStdString() << ", " << s.entries.join(",").toStdString()
        << ", selected " << s.selected << "}";
}

// The previous directory is reached through a link into another volume, or directly.
class GoneVolume : public ::testing::TestWithParam<bool> {};

TEST_P(GoneVolume, GivesTheDriveErrorAndTheDirectoryComesBackAsTheUserSawIt)
{
    const bool throughLink = GetParam();
    Volumes volumes;
    ProgramDir prog;
    EndRecorder end;
    ScratchDir tmp, target, gone;
    writeIcons(target.path(), {"t.ico"});
    writeIcons(prog.path(), {"p.ico"});
    addTestVolume(target.path(), "Target");
    addTestVolume(gone.path(), "Gone");
    const QString link = tmp.path() + "/link";
    ASSERT_EQ(::symlink(rt::nameToBytes(target.path()).constData(), rt::nameToBytes(link).constData()), 0);
    const QString start = throughLink ? link : target.path();
    writeLastDirIni(prog.path(), start);
    MainForm& f = startProgram();
    ASSERT_EQ(f.DirList.path(), start);
    const Shown before = shown(f);
    EXPECT_EQ(before.curDir, start);

    // Unmounted after the list was read: the list still offers it until it is read again.
    const QString goneText = rt::drives::textOf(gone.path());
    QComboBox* combo = f.DriveList.comboBox();
    const int index = combo->findText(goneText);
    ASSERT_GE(index, 0);
    clearTestVolumes();
    addTestVolume(target.path(), "Target");
    ScriptedMessageBoxes boxes;
    combo->setCurrentIndex(index);  // as choosing it with the keyboard does
    settle();

    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Error on drive " + goneText);
    EXPECT_EQ(boxes.calls()[0].style, 16);
    EXPECT_EQ(boxes.calls()[0].title, "Error");
    EXPECT_EQ(shown(f), before);
    EXPECT_EQ(combo->currentText(), before.drive);
    EXPECT_LT(combo->findText(goneText), 0) << "the gone volume is still listed";
    quit();
    EXPECT_EQ(savedLastDir(prog.path()), start);
}

INSTANTIATE_TEST_SUITE_P(Ways, GoneVolume, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "ThroughALink" : "Directly"; });

// ---- every icon file accounted for --------------------------------------------------------------


// 14 good icons a00..a13.ico, two good ones whose names are not UTF-8, a FIFO, a socket, a
// dangling link and a link to /dev/zero; besides them directories and links that are not
// files of the list.
void makeTwentyEntries(const QString& d)
{
    for (int i = 0; i < 14; ++i)
        writeFile(d + QString("/a%1.ico").arg(i, 2, 10, QChar('0')), iconBytes(QColor(10 + 8 * i, 100, 60)));
    writeBytes(bytesOf(d, "b\xe9.ico"), iconBytes(QColor(200, 0, 0)));
    writeBytes(bytesOf(d, "b\xff\xfe.ico"), iconBytes(QColor(0, 200, 0)));
    ASSERT_EQ(::mkfifo(bytesOf(d, "c-fifo.ico").constData(), 0644), 0);
    ASSERT_TRUE(makeSocket(d, "c-socket.ico"));
    ASSERT_EQ(::symlink("/nowhere/at/all", bytesOf(d, "c-dangling.ico").constData()), 0);
    ASSERT_EQ(::symlink("/dev/zero", bytesOf(d, "c-zero.ico").constData()), 0);
}

void makeDirectoryEntries(const QString& d)
{
    ASSERT_EQ(::mkdir(bytesOf(d, "sub").constData(), 0755), 0);
    ASSERT_EQ(::mkdir(bytesOf(d, "d\xff").constData(), 0755), 0);
    writeBytes(bytesOf(d, "d\xff") + "/inside.ico", iconBytes(QColor(0, 0, 200)));
    ASSERT_EQ(::symlink("sub", bytesOf(d, "to-sub").constData()), 0);
    ASSERT_EQ(::symlink("/dev/null", bytesOf(d, "to-null").constData()), 0);
    ASSERT_EQ(::mkfifo(bytesOf(d, "pipe").constData(), 0644), 0);
    ASSERT_EQ(::symlink("pipe", bytesOf(d, "to-pipe").constData()), 0);
    ASSERT_EQ(::mkdir(bytesOf(d, ".hidden").constData(), 0755), 0);
    ASSERT_EQ(::mkdir(bytesOf(d, "dir.ico").constData(), 0755), 0);
    ASSERT_EQ(::symlink("sub", bytesOf(d, "linked-dir.ico").constData()), 0);
}

// The program started in a directory of the twenty entries and the directory entries.
struct StartedInUnusualEntries {
    ProgramDir prog;
    EndRecorder end;
    ScratchDir tmp;
    BadFileWindows bad;
    MainForm& f = start();

    MainForm& start()
    {
        makeTwentyEntries(tmp.path());
        makeDirectoryEntries(tmp.path());
        writeLastDirIni(prog.path(), tmp.path());
        return startProgram();
    }
};

TEST(UnusualEntries, TwentyEntriesGiveTwentyCellsSixteenPicturesAndFourBadFilesOnce)
{
    StartedInUnusualEntries started;
    const QTemporaryDir& tmp = started.tmp;
    BadFileWindows& bad = started.bad;
    MainForm& f = started.f;

    ASSERT_EQ(f.FileList.listCount(), 20);
    ASSERT_EQ(f.IconEntries.size(), 20u);
    const qint64 errorKey = f.LoadErrorIconImage.picture().image().cacheKey();
    int drawn = 0;
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(f.IconImage[i].visible()) << i;
        const bool isError = f.IconImage[i].picture().image().cacheKey() == errorKey;
        EXPECT_EQ(isError, i >= 16) << "cell " << i << " " << f.IconEntries[size_t(i)].FileName.toStdString();
        drawn += isError ? 0 : 1;
    }
    EXPECT_EQ(drawn, 16);
    ASSERT_EQ(bad.lists().size(), 1u);
    EXPECT_EQ(bad.lists()[0], (QStringList{"c-dangling.ico", "c-fifo.ico", "c-socket.ico", "c-zero.ico"}));

    // The two names that are not UTF-8 load by their real bytes, and show with U+FFFD.
    EXPECT_EQ(rt::nameToBytes(f.IconEntries[14].FileName), bytesOf(tmp.path(), "b\xe9.ico"));
    EXPECT_EQ(rt::nameToBytes(f.IconEntries[15].FileName), bytesOf(tmp.path(), "b\xff\xfe.ico"));
    EXPECT_EQ(f.IconImage[14].picture().image().pixelColor(16, 16), QColor(200, 0, 0));
    EXPECT_EQ(f.IconImage[15].picture().image().pixelColor(16, 16), QColor(0, 200, 0));
    GRID_Select(14);
    f.ShowFileName(f.IconEntries[14].FileName);
    EXPECT_EQ(f.FileLabel.label()->text(), QString("b") + QChar(0xFFFD) + ".ico");
}

// Dragging a cell whose name, or whose directory's name, is not UTF-8 carries its real bytes.
TEST(UnusualEntries, TheDragFileOfANameThatIsNotUtf8IsItsRealBytes)
{
    StartedInUnusualEntries started;
    const QTemporaryDir& tmp = started.tmp;
    MainForm& f = started.f;
    ASSERT_EQ(f.IconEntries.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(f.IconImage[i].dragFile(), f.IconEntries[size_t(i)].FileName) << i;
    EXPECT_EQ(rt::nameToBytes(f.IconImage[14].dragFile()), bytesOf(tmp.path(), "b\xe9.ico"));
    EXPECT_EQ(rt::nameToBytes(f.IconImage[15].dragFile()), bytesOf(tmp.path(), "b\xff\xfe.ico"));
    f.DirList.setPath(rt::nameFromBytes(bytesOf(tmp.path(), "d\xff")));
    settle();
    ASSERT_EQ(f.IconEntries.size(), 1u);
    EXPECT_EQ(rt::nameToBytes(f.IconEntries[0].FileName), bytesOf(tmp.path(), "d\xff") + "/inside.ico");
    EXPECT_EQ(rt::nameToBytes(f.IconImage[0].dragFile()), bytesOf(tmp.path(), "d\xff") + "/inside.ico");
    // The cells the smaller page left over keep the first directory's files, bytes and all.
    EXPECT_EQ(rt::nameToBytes(f.IconImage[15].dragFile()), bytesOf(tmp.path(), "b\xff\xfe.ico"));
    quit();
}

TEST(UnusualEntries, TheDirectoryListShowsOnlyDirectoriesAfterFollowingLinks)
{
    ProgramDir prog;
    EndRecorder end;
    ScratchDir tmp;
    makeDirectoryEntries(tmp.path());
    writeLastDirIni(prog.path(), tmp.path());
    MainForm& f = startProgram();
    QStringList listed;
    for (int i = 0; i < f.DirList.listCount(); ++i)
        listed << f.DirList.list(i);
    const QString d = tmp.path() + "/";
    // "dir.ico" before "d\xff": the kept byte sorts after every letter.
    ASSERT_EQ(listed, (QStringList{d + "dir.ico", d + rt::nameFromBytes(QByteArray("d\xff")), d + "linked-dir.ico", d + "sub", d + "to-sub"}));
    // Shown with a replacement character, opened by its real bytes.
    QListWidget* w = f.DirList.listWidget();
    EXPECT_EQ(w->item(w->count() - 4)->text(), QString("d") + QChar(0xFFFD));
    f.DirList.setPath(listed[1]);
    settle();
    EXPECT_EQ(rt::nameToBytes(f.FileList.path()), bytesOf(tmp.path(), "d\xff"));
    ASSERT_EQ(f.IconEntries.size(), 1u);
    EXPECT_EQ(f.IconImage[0].picture().image().pixelColor(16, 16), QColor(0, 0, 200));
    EXPECT_EQ(rt::nameToBytes(rt::CurDir()), bytesOf(tmp.path(), "d\xff"));
    quit();
    // The settings file keeps the directory's real bytes too.
    bool found = false;
    (void)savedLastDir(prog.path(), &found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(readFile(prog.path() + "/zintar.ini").contains(bytesOf(tmp.path(), "d\xff") + "\r\n"));
}

TEST(UnusualEntries, ASavedDirectoryWhoseNameIsNotUtf8OpensAgain)
{
    ProgramDir prog;
    EndRecorder end;
    ScratchDir tmp;
    const QByteArray dir = bytesOf(tmp.path(), "n\xe9");
    ASSERT_EQ(::mkdir(dir.constData(), 0755), 0);
    writeBytes(dir + "/x.ico", iconBytes(QColor(0, 0, 200)));
    writeBytes(rt::nameToBytes(prog.path()) + "/zintar.ini", "[App]\r\nLast Dir=" + dir + "\r\n");
    MainForm& f = startProgram();
    EXPECT_EQ(rt::nameToBytes(f.FileList.path()), dir);
    EXPECT_EQ(f.IconEntries.size(), 1u);
}

TEST(UnusualEntries, CopyingANameThatIsNotUtf8SaysSoAndLeavesTheClipboard)
{
    ProgramDir prog;
    EndRecorder end;
    ScratchDir tmp;
    makeTwentyEntries(tmp.path());
    writeLastDirIni(prog.path(), tmp.path());
    BadFileWindows bad;
    MainForm& f = startProgram();
    rt::clipboardSetText("untouched");
    f.IconPicture.setFocus();
    GRID_Select(15);
    ASSERT_EQ(GRID_Selected(), 15);
    ScriptedMessageBoxes boxes;
    f.CopyBtn.click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    const QString shownName = tmp.path() + "/b" + QChar(0xFFFD) + QChar(0xFFFD) + ".ico";
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(shownName)) << boxes.calls()[0].text.toStdString();
    EXPECT_TRUE(boxes.calls()[0].text.contains("cannot be put on the clipboard as text"));
    EXPECT_EQ(boxes.calls()[0].style, 48);
    EXPECT_EQ(boxes.calls()[0].title, "Zintara");
    EXPECT_EQ(rt::clipboardGetText(), "untouched");

    // A name that is text is still asked about and copied.
    GRID_Select(0);
    boxes.answer(6);
    f.CopyBtn.click();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, "Copy " + tmp.path() + "/a00.ico to clipboard?");
    EXPECT_EQ(rt::clipboardGetText(), tmp.path() + "/a00.ico");
}

// ---- names longer than the system takes --------------------------------------------------

// Directories below `base` until the path is longer than the system takes (4,096 bytes),
// made through open directories since no path that long can be given; the deepest's path.
QString tooDeep(const QString& base)
{
    const QString part(250, u'l');
    int fd = ::open(rt::nameToBytes(base).constData(), O_RDONLY | O_DIRECTORY);
    QString p = base;
    while (fd >= 0 && rt::nameToBytes(p).size() < PATH_MAX) {
        EXPECT_EQ(::mkdirat(fd, part.toUtf8().constData(), 0755), 0);
        const int next = ::openat(fd, part.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        p += '/' + part;
    }
    if (fd >= 0)
        ::close(fd);
    return p;
}

// Removes what tooDeep made, deepest first, through open directories again.
void removeTooDeep(const QString& base)
{
    const QByteArray part = QByteArray(250, 'l');
    std::vector<int> fds{::open(rt::nameToBytes(base).constData(), O_RDONLY | O_DIRECTORY)};
    while (fds.back() >= 0)
        fds.push_back(::openat(fds.back(), part.constData(), O_RDONLY | O_DIRECTORY));
    fds.pop_back();
    for (size_t i = fds.size(); i-- > 0;) {
        if (i + 1 < fds.size())
            ::unlinkat(fds[i], part.constData(), AT_REMOVEDIR);
        ::close(fds[i]);
    }
}

TEST(LongNames, ADirectoryWhosePathIsTooLongSaysSoInsteadOfNotFound)
{
    ProgramDir prog;
    EndRecorder end;
    ScratchDir tmp;
    const QString deep = tooDeep(tmp.path());
    const QString parent = deep.left(deep.lastIndexOf('/'));
    ASSERT_LT(rt::nameToBytes(parent).size(), PATH_MAX);
    ASSERT_GE(rt::nameToBytes(deep).size(), PATH_MAX);
    MainForm& f = startProgram();

    EXPECT_EQ(rt::directoryState(deep), rt::DirState::NameTooLong);
    EXPECT_FALSE(MAIN_DirExists(deep));
    try {
        f.DirList.setPath(deep);
        ADD_FAILURE() << "a path too long was opened";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.reason(), "File name too long: " + deep);
    }
    // Opened from the directory list, the one above it tells the user so.
    f.DirList.setPath(parent);
    settle();
    ASSERT_EQ(f.FileList.path(), parent);
    ASSERT_EQ(f.DirList.list(0), deep);
    ScriptedMessageBoxes boxes;
    f.DirList.setFocus();
    f.DirList.setListIndex(0);
    QTest::keyClick(f.DirList.listWidget(), Qt::Key_Return);
    settle();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "File name too long: " + deep);
    EXPECT_EQ(boxes.calls()[0].title, "Error");
    EXPECT_EQ(f.FileList.path(), parent);
    quit();
    removeTooDeep(tmp.path());
}

// ---- names with control characters -------------------------------------------------------

// Three good icons whose names hold a line feed, a terminal escape and a direction
// override, two broken ones (one beginning with the list string's end mark), and a
// subdirectory with a tab in its name.
void makeControlNames(const QString& d)
{
    writeBytes(bytesOf(d, "a\necho PWNED\n.ico"), iconBytes(QColor(200, 0, 0)));
    writeBytes(bytesOf(d, "e\x1b]0;X\x07.ico"), iconBytes(QColor(0, 200, 0)));
    writeBytes(bytesOf(d, "evil\xe2\x80\xaeocsid.ico"), iconBytes(QColor(0, 0, 200)));
    writeBytes(bytesOf(d, "\x03y-bad\n.ico"), "not an icon");
    writeBytes(bytesOf(d, "z-bad.ico"), "not an icon");
    ASSERT_EQ(::mkdir(bytesOf(d, "sub\tdir").constData(), 0755), 0);
}

TEST(ControlCharacters, AreShownAsEscapesInTheLabelTheTipsTheListsAndTheBadFileList)
{
    ProgramDir prog;
    EndRecorder end;
    ScratchDir tmp;
    makeControlNames(tmp.path());
    writeLastDirIni(prog.path(), tmp.path());
    BadFileWindows bad;
    MainForm& f = startProgram();
    const QString d = tmp.path() + "/";
    ASSERT_EQ(f.IconEntries.size(), 5u);
    EXPECT_EQ(rt::nameToBytes(f.IconEntries[1].FileName), bytesOf(tmp.path(), "a\necho PWNED\n.ico"));
    GRID_Select(1);
    f.ShowFileName(f.IconEntries[1].FileName);

    // The selected file's name, on one line, and its full path in the label's tip.
    EXPECT_EQ(f.FileLabel.label()->text(), "a\\u000Aecho PWNED\\u000A.ico");
    EXPECT_EQ(f.FileLabel.toolTip(), d + "a\\u000Aecho PWNED\\u000A.ico");
    // Each cell's tip begins with its name so written.
    const QStringList tips{"\\u0003y-bad\\u000A.ico\n", "a\\u000Aecho PWNED\\u000A.ico\n", "e\\u001B]0;X\\u0007.ico\n",
                           "evil\\u202Eocsid.ico\n", "z-bad.ico\n"};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(f.IconImage[i].toolTip().startsWith(tips[i])) << i << ": " << f.IconImage[i].toolTip().toStdString();
    // A name beginning with the list string's end mark cuts the bad-file list short no more.
    ASSERT_EQ(bad.lists().size(), 1u);
    EXPECT_EQ(bad.lists()[0], (QStringList{"\\u0003y-bad\\u000A.ico", "z-bad.ico"}));
    // The directory list shows the subdirectory so, and opens it by its real name.
    QListWidget* w = f.DirList.listWidget();
    EXPECT_EQ(w->item(w->count() - 1)->text(), "sub\\u0009dir");
    EXPECT_EQ(f.DirList.list(0), d + "sub\tdir");
    // A message naming such a directory writes it so too.
    try {
        f.DirList.setPath(d + "gone\n");
        ADD_FAILURE() << "a missing directory was opened";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.reason(), "Directory not found: " + d + "gone\\u000A");
    }
}

TEST(ControlCharacters, CopyRefusesTheNameWithAnOkOnlyMessageAndLeavesTheClipboard)
{
    ProgramDir prog;
    EndRecorder end;
    ScratchDir tmp;
    makeControlNames(tmp.path());
    writeLastDirIni(prog.path(), tmp.path());
    BadFileWindows bad;
    MainForm& f = startProgram();
    const QString d = tmp.path() + "/";
    for (int cell : {1, 2, 3}) {
        rt::clipboardSetText("untouched");
        GRID_Select(cell);
        ScriptedMessageBoxes boxes;
        boxes.answer(6);  // a Yes, should the box offer one
        f.CopyBtn.click();
        ASSERT_EQ(boxes.calls().size(), 1u) << cell;
        const QString text = boxes.calls()[0].text;
        EXPECT_TRUE(text.startsWith(d + rt::shownName(GRID_FileNameOf(f.IconEntries[size_t(cell)].FileName)) + "\n\n"))
            << text.toStdString();
        EXPECT_FALSE(rt::hasControlCharacters(text.section("\n\n", 0, 0))) << cell;
        EXPECT_TRUE(text.contains("control characters")) << text.toStdString();
        EXPECT_EQ(boxes.calls()[0].style, 48) << "OK only, with the exclamation icon";
        EXPECT_EQ(boxes.calls()[0].title, "Zintara");
        EXPECT_EQ(rt::clipboardGetText(), "untouched") << cell;
    }
}

} // namespace
