// The main window's load and its chain of drive, directory and file lists, driven through
// the program's real start-up in a temporary program directory.
#include "TestSupport.h"

#include "app/App.h"
#include "grid/Grid.h"
#include "platform/files/Drives.h"
#include "platform/files/Directories.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// Every directory the tests show holds two good icons and one broken one: entering it
// opens the bad-file window once. The grid engine counts the loads themselves.
const QStringList GoodIcons{"a.ico", "b.ico"};
// The name sorts after a.ico and b.ico, so the two good icons take cells 0 and 1 and this file
// comes last in the order that expectedEntries gives.
const QString BadIcon = "zz_bad.ico";

// The assertion needs a void function and on failure leaves just this helper, not the calling
// test. mkpath also succeeds for a directory that already exists, so a temporary directory's own
// path can be passed.
void makeIconDir(const QString& dir)
{
    ASSERT_TRUE(QDir().mkpath(dir));
    writeIcons(dir, GoodIcons, {BadIcon});
}

// Counts the grid loads from its making on, and records and closes each bad-file window.
class LoadCounter {
public:
    // The engine's count runs on across tests, so the count at construction is kept as the base.
    // Make the counter before starting the program: the first load opens a modal window that the
    // closer has to be ready for.
    LoadCounter()
        : base_(gridLoadCount()), closer_([this](rt::Form& form) {
              // The cast gives null for another kind of form. The assertion then returns from this
              // callback, so the loop below never uses a null pointer.
              auto* bad = dynamic_cast<BadFileListForm*>(&form);
              ASSERT_NE(bad, nullptr) << "a modal window other than the bad-file list opened";
              QStringList names;
              for (int i = 0; i < bad->FileList.listCount(); ++i)
                  names << bad->FileList.list(i);
              // One list is stored per window, in opening order, so lists()[0] holds the names
              // from the first load that reported bad files.
              lists_.push_back(names);
          })
    {
    }
    // With a base of 7 and an engine count of 8 this gives 1.
    int loads() const { return gridLoadCount() - base_; }
    const std::vector<QStringList>& lists() const { return lists_; }

private:
    int base_;
    std::vector<QStringList> lists_;
    // Declared last, so it is built after lists_ and destroyed before it; its callback writes to
    // lists_ through the captured this, and the counter must therefore stay where it was made.
    ModalCloser closer_;
};

QStringList entryNames(const MainForm& f)
{
    QStringList out;
    for (const IconEntry& e : f.IconEntries)
        out << e.FileName;
    return out;
}

// The broken file is expected too: a file that fails to load keeps its place in the entries. The
// names are full paths, unlike the caption below the grid.
QStringList expectedEntries(const QString& dir)
{
    return {dir + "/a.ico", dir + "/b.ico", dir + "/" + BadIcon};
}

// A QImage key identifies the image data, so an equal key means that the cell still holds the same
// image. Loading the same file again would give a new key, which comparing names could not reveal.
qint64 pictureKey(const MainForm& f, int cell)
{
    return f.IconImage[cell].picture().image().cacheKey();
}

// What the window shows, to compare before and after an action that must change nothing.
struct Shown {
    QString drive, dirPath, filePath, curDir, label;
    QStringList entries;
    int selected = -1;
    qint64 key0 = 0, key1 = 0;
    // Compares the members in turn, picture keys included, so a reload that ends with the same
    // names still counts as a change.
    bool operator==(const Shown&) const = default;
};

// The values are matched to the members of Shown by position. Several neighbours are strings, so
// two swapped ones would still compile; keep the order the same in both places. Cells 0 and 1 are
// the two good icons.
Shown shown(const MainForm& f)
{
    return {f.DriveList.drive(), f.DirList.path(), f.FileList.path(), rt::CurDir(),
            f.FileLabel.caption(), entryNames(f), GRID_Selected(), pictureKey(f, 0), pictureKey(f, 1)};
}

// GoogleTest finds this by its name and argument type when a comparison fails. The picture keys
// are not printed, so two texts that look alike mean that the keys differ.
void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "{drive " << s.drive.toStdString() << ", dir " << s.dirPath.toStdString() << ", files "
        << s.filePath.toStdString() << ", cur " << s.curDir.toStdString() << ", label "
        << s.label.toStdString() << ", " << s.entries.join(",").toStdString() << ", selected "
        << s.selected << "}";
}

// Compares full paths and returns an index usable with setListIndex, or -1 when the path is not
// listed; callers check for that before using the row.
int rowOfSubdir(const MainForm& f, const QString& path)
{
    for (int i = 0; i < f.DirList.listCount(); ++i)
        if (f.DirList.list(i) == path)
            return i;
    return -1;
}

// ---- the window load ------------------------------------------------------------------

struct LoadEnv {
    ProgramDir prog;
    QTemporaryDir elsewhere;  // another directory on the program's volume
    QTemporaryDir volume;     // stands for a second mounted volume when a case adds it
    EndRecorder end;
};

struct LoadCase {
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    // Prepares the fixture; returns the directory the window must open in.
    std::function<QString(LoadEnv&)> setup;
    QString label;  // non-empty: the expected label of the drive shown
};

// Prints the case by name; without it GoogleTest would fall back to dumping the bytes of the
// struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class WindowLoad : public ::testing::TestWithParam<LoadCase> {};

// Checks the start in two stages. After APP_Start the directory and file lists are already in
// place but the grid is empty; after the first paint the grid has been loaded exactly once. Then
// it checks that repainting loads nothing and that quitting saves the directory.
TEST_P(WindowLoad, OpensTheRightDirectoryAndLoadsTheGridOnceAtTheFirstPaint)
{
    LoadEnv env;
    // Filled before the case's setup runs, because several cases expect the window to fall back to
    // the program's directory and load its icons.
    makeIconDir(env.prog.path());
    // Must run before APP_Start, since it writes the saved directory and adds the volume that the
    // start reads.
    const QString dir = GetParam().setup(env);
    // Start from somewhere else: start-up makes the program's directory current first.
    QDir::setCurrent(env.elsewhere.path());
    LoadCounter counter;

    APP_Start();
    MainForm& f = *shownMainWindow();
    // Loaded, not yet painted: the lists show the directory, the grid waits for the paint.
    EXPECT_FALSE(f.WindowReady);
    EXPECT_TRUE(f.GridLoadPending);
    EXPECT_TRUE(f.IconEntries.empty());
    EXPECT_TRUE(f.IconImage[0].picture().isNull());
    EXPECT_EQ(counter.loads(), 0);
    EXPECT_EQ(f.DirList.path(), dir);
    EXPECT_EQ(f.FileList.path(), dir);

    waitForFirstPaint(f);
    EXPECT_TRUE(f.WindowReady);
    EXPECT_FALSE(f.GridLoadPending);
    EXPECT_EQ(f.DriveList.drive(), rt::drives::textOf(dir));
    EXPECT_EQ(f.DriveList.comboBox()->currentText(), f.DriveList.drive());
    // For the label Second the drive text must end in "[Second]"; cases on the program's own
    // volume leave the label empty and skip this.
    if (!GetParam().label.isEmpty()) {
        EXPECT_TRUE(f.DriveList.drive().endsWith("[" + GetParam().label + "]")) << f.DriveList.drive().toStdString();
    }
    EXPECT_EQ(f.DirList.path(), dir);
    EXPECT_EQ(f.FileList.path(), dir);
    EXPECT_EQ(rt::CurDir(), dir);
    EXPECT_EQ(entryNames(f), expectedEntries(dir));
    EXPECT_EQ(GRID_Selected(), 0);
    EXPECT_EQ(f.FileLabel.caption(), "a.ico");
    EXPECT_FALSE(f.IconImage[0].picture().isNull());
    ASSERT_EQ(counter.loads(), 1);
    EXPECT_EQ(counter.lists()[0], QStringList{BadIcon});

    // Later paints redraw; they load nothing.
    const qint64 key = pictureKey(f, 0);
    // Both a direct redraw and a requested paint are tried, and the unchanged picture key shows
    // that cell 0 was not filled again.
    f.refresh();
    f.requestPaint();
    settle();
    EXPECT_EQ(counter.loads(), 1);
    EXPECT_EQ(pictureKey(f, 0), key);

    // The directory shown is the one recorded for the end of the run.
    APP_Quit();
    EXPECT_EQ(env.end.count(), 1);
    bool found = false;
    EXPECT_EQ(savedLastDir(env.prog.path(), &found), dir);
    EXPECT_TRUE(found);
    // Quitting makes the program's directory current again, even where the window had moved to
    // another one.
    EXPECT_EQ(rt::CurDir(), env.prog.path());
    clearTestVolumes();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowLoad,
    ::testing::Values(
        LoadCase{"FirstRunNoSettingsFile", [](LoadEnv& e) { return e.prog.path(); }, {}},
        LoadCase{"SavedDirectoryGone",
                 [](LoadEnv& e) {
                     // The path is never created, so the saved name points at nothing and the
                     // program's directory is expected instead.
                     writeLastDirIni(e.prog.path(), e.elsewhere.path() + "/gone");
                     return e.prog.path();
                 },
                 {}},
        LoadCase{"SavedDirectoryEmpty",
                 [](LoadEnv& e) {
                     // Unlike the first case a settings file does exist here, but its directory
                     // entry is empty.
                     writeLastDirIni(e.prog.path(), "");
                     return e.prog.path();
                 },
                 {}},
        LoadCase{"SavedNameIsAFile",
                 [](LoadEnv& e) {
                     // The path exists, so a check for mere existence would accept it; it has to
                     // be a directory.
                     writeFile(e.elsewhere.path() + "/plain", "x");
                     writeLastDirIni(e.prog.path(), e.elsewhere.path() + "/plain");
                     return e.prog.path();
                 },
                 {}},
        LoadCase{"SavedDirectoryIsTheProgramsOwn",
                 [](LoadEnv& e) {
                     writeLastDirIni(e.prog.path(), e.prog.path());
                     return e.prog.path();
                 },
                 {}},
        LoadCase{"SavedDirectoryOnTheSameVolume",
                 [](LoadEnv& e) {
                     const QString d = e.elsewhere.path() + "/icons";
                     makeIconDir(d);
                     writeLastDirIni(e.prog.path(), d);
                     return d;
                 },
                 {}},
        LoadCase{"SavedDirectoryOnAnotherVolume",
                 [](LoadEnv& e) {
                     addTestVolume(e.volume.path(), "Second");
                     // Two levels below the volume's root, so opening just the right drive at its
                     // root would fail the test.
                     const QString d = e.volume.path() + "/deep/icons";
                     makeIconDir(d);
                     writeLastDirIni(e.prog.path(), d);
                     return d;
                 },
                 QString("Second")},
        LoadCase{"SavedRootOfAnotherVolume",
                 [](LoadEnv& e) {
                     addTestVolume(e.volume.path(), "Second");
                     // Here the saved directory is the root itself, with no part of the path left
                     // after the drive.
                     makeIconDir(e.volume.path());
                     writeLastDirIni(e.prog.path(), e.volume.path());
                     return e.volume.path();
                 },
                 QString("Second")}),
    [](const ::testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

// ---- the drive error ------------------------------------------------------------------

enum class Spoil { Removed, Unreadable };

void PrintTo(Spoil s, std::ostream* os) { *os << (s == Spoil::Removed ? "removed" : "unreadable"); }

class DriveError : public ::testing::TestWithParam<Spoil> {};

// Picks a drive whose root has gone or cannot be read, and expects one message and a window that
// is the same as before, down to the selected icon and its picture.
TEST_P(DriveError, ReportsTheDriveAndRestoresThePreviousOneWithTheGridUntouched)
{
    // Root may read a directory whatever its permission bits say, so the error could not be
    // provoked.
    if (GetParam() == Spoil::Unreadable && ::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    ProgramDir prog;
    EndRecorder end;
    QTemporaryDir volume;
    makeIconDir(prog.path());
    addTestVolume(volume.path(), "Spoilt");
    LoadCounter counter;
    MainForm& f = startProgram();
    ASSERT_EQ(counter.loads(), 1);

    // The user moves the selection to the second icon.
    f.IconPicture.setFocus();
    // Moves the selection from cell 0 to cell 1. A load selects cell 0, so finding 1 afterwards
    // also shows that the grid was not reloaded.
    QTest::keyClick(f.IconPicture.widget(), Qt::Key_Down);
    ASSERT_EQ(GRID_Selected(), 1);
    const Shown before = shown(f);
    // Taken while the volume is still intact, so that finding its entry and checking the message
    // do not depend on asking about a spoilt root.
    const QString driveText = rt::drives::textOf(volume.path());

    if (GetParam() == Spoil::Removed)
        ASSERT_TRUE(QDir(volume.path()).removeRecursively());
    else
        ASSERT_TRUE(QFile::setPermissions(volume.path(), QFileDevice::Permissions{}));

    // Set up after the start, so the single call expected below can come only from the change of
    // drive.
    ScriptedMessageBoxes boxes;
    QComboBox* combo = f.DriveList.comboBox();
    const int index = combo->findText(driveText);
    ASSERT_GE(index, 0) << driveText.toStdString();
    combo->setCurrentIndex(index);  // as picking it from the list does
    settle();

    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Error on drive " + driveText);
    EXPECT_EQ(boxes.calls()[0].style, 16);
    EXPECT_EQ(boxes.calls()[0].title, "Error");
    EXPECT_EQ(shown(f), before);
    // The snapshot asks the drive list for its drive; this checks the text the combo box itself
    // displays, which must have gone back as well.
    EXPECT_EQ(combo->currentText(), before.drive);
    EXPECT_EQ(counter.loads(), 1);

    // The restored drive works as before.
    QTest::keyClick(f.IconPicture.widget(), Qt::Key_Up);
    EXPECT_EQ(GRID_Selected(), 0);
    // Gives the owner access again before the temporary directory is cleaned up. Where the root
    // was removed the call fails, and its result is ignored.
    QFile::setPermissions(volume.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    clearTestVolumes();
}

INSTANTIATE_TEST_SUITE_P(Cases, DriveError, ::testing::Values(Spoil::Removed, Spoil::Unreadable),
                         [](const ::testing::TestParamInfo<Spoil>& p) {
                             return p.param == Spoil::Removed ? "RootRemoved" : "RootUnreadable";
                         });

TEST(DriveChange, PickingAWorkingVolumeShowsItsLastDirectoryAndLoadsTheGrid)
{
    ProgramDir prog;
    EndRecorder end;
    QTemporaryDir volume;
    makeIconDir(prog.path());
    makeIconDir(volume.path());
    addTestVolume(volume.path(), "Good");
    LoadCounter counter;
    MainForm& f = startProgram();

    QComboBox* combo = f.DriveList.comboBox();
    combo->setCurrentIndex(combo->findText(rt::drives::textOf(volume.path())));
    settle();
    EXPECT_EQ(f.DirList.path(), volume.path());
    EXPECT_EQ(f.FileList.path(), volume.path());
    EXPECT_EQ(rt::CurDir(), volume.path());
    EXPECT_EQ(entryNames(f), expectedEntries(volume.path()));
    // One load at the start and one for the new drive: the change passes through the directory and
    // file lists but must end in a single load.
    EXPECT_EQ(counter.loads(), 2);

    // Back on the program's volume, its last directory is shown again.
    combo->setCurrentIndex(combo->findText(rt::drives::textOf(prog.path())));
    settle();
    EXPECT_EQ(f.DirList.path(), prog.path());
    EXPECT_EQ(entryNames(f), expectedEntries(prog.path()));
    // Coming back reads the directory afresh instead of reusing the earlier grid, hence a third
    // load.
    EXPECT_EQ(counter.loads(), 3);
    clearTestVolumes();
}

// ---- Enter in the directory list -------------------------------------------------------

class EnterOpens : public ::testing::TestWithParam<Qt::Key> {};

// Qt reports the main Return key and the keypad's Enter as different keys, so both are run through
// the same steps.
TEST_P(EnterOpens, TheHighlightedDirectoryAndReloadsTheGrid)
{
    ProgramDir prog;
    EndRecorder end;
    makeIconDir(prog.path());
    const QString sub = prog.path() + "/sub";
    makeIconDir(sub);
    // A second subdirectory, so the one to open has to be found by its path and is not the sole
    // choice.
    ASSERT_TRUE(QDir().mkpath(prog.path() + "/another"));
    LoadCounter counter;
    MainForm& f = startProgram();

    const int row = rowOfSubdir(f, sub);
    ASSERT_GE(row, 0);
    f.DirList.setFocus();
    // This only moves the highlight; the directory opens on the key press that follows.
    f.DirList.setListIndex(row);
    QTest::keyClick(f.DirList.listWidget(), GetParam());
    settle();

    EXPECT_EQ(f.DirList.path(), sub);
    EXPECT_EQ(f.FileList.path(), sub);
    EXPECT_EQ(rt::CurDir(), sub);
    EXPECT_EQ(entryNames(f), expectedEntries(sub));
    EXPECT_EQ(GRID_Selected(), 0);
    EXPECT_EQ(counter.loads(), 2);

    APP_Quit();
    EXPECT_EQ(savedLastDir(prog.path()), sub);
}

INSTANTIATE_TEST_SUITE_P(Keys, EnterOpens, ::testing::Values(Qt::Key_Return, Qt::Key_Enter),
                         [](const ::testing::TestParamInfo<Qt::Key>& p) {
                             return p.param == Qt::Key_Return ? "Return" : "KeypadEnter";
                         });

TEST(DirListKeys, OtherKeysOpenNothing)
{
    ProgramDir prog;
    EndRecorder end;
    makeIconDir(prog.path());
    const QString sub = prog.path() + "/sub";
    makeIconDir(sub);
    // Sorts right after "sub", which gives the Down key a known entry to move to.
    ASSERT_TRUE(QDir().mkpath(prog.path() + "/sub2"));
    LoadCounter counter;
    MainForm& f = startProgram();

    const int row = rowOfSubdir(f, sub);
    ASSERT_GE(row, 0);
    f.DirList.setFocus();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Space, Qt::Key_S, Qt::Key_Right, Qt::Key_Left,
                        Qt::Key_Escape, Qt::Key_End, Qt::Key_Home}) {
        // Set again for each key, because keys such as Down and End move the highlight and would
        // leave the next key starting elsewhere.
        f.DirList.setListIndex(row);
        QTest::keyClick(f.DirList.listWidget(), key);
        settle(2);
        EXPECT_EQ(f.DirList.path(), prog.path()) << "key " << key;
        EXPECT_EQ(f.FileList.path(), prog.path()) << "key " << key;
        EXPECT_EQ(counter.loads(), 1) << "key " << key;
    }
    // Down moves the highlight as the list itself does.
    f.DirList.setListIndex(row);
    QTest::keyClick(f.DirList.listWidget(), Qt::Key_Down);
    EXPECT_EQ(f.DirList.list(f.DirList.listIndex()), prog.path() + "/sub2");

    // Enter on the open directory's own entry opens nothing new and reloads nothing.
    f.DirList.setListIndex(-1);
    QTest::keyClick(f.DirList.listWidget(), Qt::Key_Return);
    settle(2);
    EXPECT_EQ(f.DirList.path(), prog.path());
    EXPECT_EQ(counter.loads(), 1);
}

// ---- a directory that cannot be opened when chosen --------------------------------------

enum class Gone { Removed, ReplacedByFile, Unreadable };
enum class How { Enter, DoubleClick };

struct BadDirCase {
    Gone gone;
    How how;
};

// Prints the two enum values as numbers, so 2/0 is an unreadable directory opened with Enter.
void PrintTo(const BadDirCase& c, std::ostream* os)
{
    *os << static_cast<int>(c.gone) << "/" << static_cast<int>(c.how);
}

class BadDirectory : public ::testing::TestWithParam<BadDirCase> {};

// Each case spoils a directory after the list has shown it, so the list still offers an entry that
// can no longer be opened.
TEST_P(BadDirectory, IsReportedAndNothingChanges)
{
    const BadDirCase c = GetParam();
    if (c.gone == Gone::Unreadable && ::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    ProgramDir prog;
    EndRecorder end;
    makeIconDir(prog.path());
    const QString target = prog.path() + "/target";
    makeIconDir(target);
    LoadCounter counter;
    MainForm& f = startProgram();
    f.IconPicture.setFocus();
    QTest::keyClick(f.IconPicture.widget(), Qt::Key_Down);
    ASSERT_EQ(GRID_Selected(), 1);
    const int row = rowOfSubdir(f, target);
    ASSERT_GE(row, 0);
    // Counts the rows of the whole list, so that a rebuild dropping the vanished directory would
    // be noticed.
    const int rows = f.DirList.listWidget()->count();
    const Shown before = shown(f);

    QString expected;
    switch (c.gone) {
    case Gone::Removed:
        ASSERT_TRUE(QDir(target).removeRecursively());
        expected = "Directory not found: " + target;
        break;
    case Gone::ReplacedByFile:
        // The directory has to go first, since a file cannot be created under a name that a
        // directory holds.
        ASSERT_TRUE(QDir(target).removeRecursively());
        writeFile(target, "now a file");
        expected = "Directory not found: " + target;
        break;
    case Gone::Unreadable:
        // The directory still exists but grants no access, which is why its message differs from
        // the two "not found" cases.
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::Permissions{}));
        expected = "Directory cannot be opened: " + target;
        break;
    }

    ScriptedMessageBoxes boxes;
    f.DirList.setFocus();
    f.DirList.setListIndex(row);
    if (c.how == How::Enter) {
        QTest::keyClick(f.DirList.listWidget(), Qt::Key_Return);
    } else {
        QListWidget* list = f.DirList.listWidget();
        // The rectangle is in the viewport's coordinates, so the mouse events below go to the
        // viewport and not to the list widget.
        const QRect r = list->visualItemRect(list->currentItem());
        // A double click is a click and then the second press as a double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    settle();

    // Exactly one message, for the double click too: the click that comes before it must not add a
    // report of its own.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, expected);
    EXPECT_EQ(boxes.calls()[0].style, 16);
    EXPECT_EQ(boxes.calls()[0].title, "Error");
    // The snapshot does not include the highlighted row, which the test itself has moved since
    // taking it.
    EXPECT_EQ(shown(f), before);
    EXPECT_EQ(f.DirList.listWidget()->count(), rows);
    EXPECT_EQ(counter.loads(), 1);

    // Quitting records the directory still shown.
    APP_Quit();
    EXPECT_EQ(savedLastDir(prog.path()), prog.path());
    // An unreadable target still holds its icons, so access is restored to let the program's
    // temporary directory be removed with its contents.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadDirectory,
    ::testing::Values(BadDirCase{Gone::Removed, How::Enter}, BadDirCase{Gone::Removed, How::DoubleClick},
                      BadDirCase{Gone::ReplacedByFile, How::Enter},
                      BadDirCase{Gone::ReplacedByFile, How::DoubleClick},
                      BadDirCase{Gone::Unreadable, How::Enter}, BadDirCase{Gone::Unreadable, How::DoubleClick}),
    [](const ::testing::TestParamInfo<BadDirCase>& p) {
        const char* gone = p.param.gone == Gone::Removed          ? "Removed"
                           : p.param.gone == Gone::ReplacedByFile ? "ReplacedByFile"
                                                                     : "Unreadable";
        return std::string(gone) + (p.param.how == How::Enter ? "_Enter" : "_DoubleClick");
    });

// ---- where the command line opens the window -------------------------------------------

struct StartEnv {
    ProgramDir prog;
    QTemporaryDir icons;
    EndRecorder end;
    QStringList names;
    // `count` good icons i00.ico, i01.ico, ... in `icons`, and Last Dir pointing at the
    // program's directory.
    explicit StartEnv(int count)
    {
        // The number is padded to two digits, so 7 gives i07.ico and sorting by name matches
        // counting order. A name's index in `names` is then its position in the file list, for up
        // to 100 icons.
        for (int i = 0; i < count; ++i)
            names << QString("i%1.ico").arg(i, 2, 10, QChar('0'));
        writeIcons(icons.path(), names);
        // The saved directory differs from `icons`, so a window that opens in `icons` shows that
        // the start place was preferred.
        writeLastDirIni(prog.path(), prog.path());
    }
};

MainForm& startAt(const StartPlace& place)
{
    return startProgram(place);
}

// The selected cell indexes the entries of the page now loaded, not the whole directory. A
// negative cell means no selection and gives an empty string.
QString selectedName(const MainForm& f)
{
    const int cell = GRID_Selected();
    return cell < 0 ? QString() : f.IconEntries[static_cast<size_t>(cell)].FileName;
}

TEST(StartPlace, ADirectoryOpensInsteadOfTheSavedOneAndIsSavedAtQuit)
{
    StartEnv env(3);
    const QString dir = env.icons.path();
    // The second part of the place is empty: a directory is given but no icon, so the first icon
    // is selected.
    MainForm& f = startAt({dir, {}});
    EXPECT_EQ(f.FileList.path(), dir);
    EXPECT_EQ(rt::CurDir(), dir);
    EXPECT_EQ(selectedName(f), dir + "/i00.ico");
    EXPECT_EQ(f.FileLabel.caption(), "i00.ico");
    APP_Quit();
    EXPECT_EQ(savedLastDir(env.prog.path()), dir);
}

class StartIcon : public ::testing::TestWithParam<const char*> {};

// The grid fills column by column and the scroll value counts columns. With 4 rows and 5 columns,
// for example, i45 is in column 45 / 4 = 11, so the scroll value is 11 - 5 + 1 = 7, the page
// starts at file 28 and the icon is in cell 45 - 28 = 17.
TEST_P(StartIcon, IsSelectedOnThePageThatShowsIt)
{
    // The grid of the window as designed shows a few columns; 60 icons need a scroll bar.
    StartEnv env(60);
    const QString dir = env.icons.path();
    const QString name = GetParam();
    MainForm& f = startAt({dir, dir + "/" + name});
    EXPECT_EQ(f.FileList.path(), dir);
    EXPECT_EQ(selectedName(f), dir + "/" + name);
    EXPECT_EQ(f.FileLabel.caption(), name);
    // Read from the running grid, so the expectations below hold for whatever number of rows and
    // columns the window has.
    const GridSize size = GRID_Dimensions();
    const int position = static_cast<int>(env.names.indexOf(name));
    ASSERT_FALSE(f.IconEntries.empty());
    // The first entry loaded is the top of the leftmost visible column, hence scroll value times
    // rows.
    EXPECT_EQ(f.IconEntries.front().FilePosition, f.IconScroll.value() * size.rows);
    EXPECT_EQ(GRID_Selected(), position - f.IconScroll.value() * size.rows);
    if (position < size.rows * size.columns) {
        EXPECT_EQ(f.IconScroll.value(), 0) << "an icon of the first page needs no scrolling";
    } else {
        EXPECT_GT(f.IconScroll.value(), 0);
        // The icon's column must be the last one visible; scrolling further would also show the
        // icon but would fail here.
        EXPECT_EQ(position / size.rows, f.IconScroll.value() + size.columns - 1)
            << "scrolled just far enough to bring the icon's column in";
    }
    // A later load (a resize) starts from the first column as ever: the icon is used once.
    f.RefreshIconGrid();
    EXPECT_EQ(GRID_Selected(), 0);
    EXPECT_EQ(selectedName(f), dir + "/i00.ico");
    APP_Quit();
    EXPECT_EQ(savedLastDir(env.prog.path()), dir);
}

// Two icons at the start of the list, one further on and the very last of the 60. The test's name
// keeps the first three characters, such as i45, because a dot is not allowed in it.
INSTANTIATE_TEST_SUITE_P(Icons, StartIcon, ::testing::Values("i00.ico", "i01.ico", "i45.ico", "i59.ico"),
                         [](const auto& p) { return std::string(p.param).substr(0, 3); });

TEST(StartPlace, AnIconFileTheListDoesNotShowLeavesTheFirstSelected)
{
    StartEnv env(3);
    const QString dir = env.icons.path();
    // Hidden files are not in the file list.
    writeIcons(dir, {".hidden.ico"});
    // The file exists and its directory is opened, but no entry matches it, so the selection stays
    // as it would be without an icon.
    MainForm& f = startAt({dir, dir + "/.hidden.ico"});
    EXPECT_EQ(f.FileList.path(), dir);
    EXPECT_EQ(selectedName(f), dir + "/i00.ico");
    EXPECT_EQ(f.FileLabel.caption(), "i00.ico");
}

// ---- MAIN_DirExists ---------------------------------------------------------------------

TEST(MainDirExists, AnswersWithoutMovingTheCurrentDirectory)
{
    QTemporaryDir base;
    ASSERT_TRUE(QDir().mkpath(base.path() + "/d"));
    writeFile(base.path() + "/f", "x");
    // Lets the relative row "d" resolve and gives the loop a known directory to compare with.
    QDir::setCurrent(base.path());
    struct Row {
        QString path;
        bool exists;
    };
    // Covers absolute and relative paths and the root, then the three refusals: an empty path, a
    // missing one and a plain file.
    for (const Row& r : {Row{base.path() + "/d", true}, Row{"d", true}, Row{base.path(), true}, Row{"/", true},
                         Row{"", false}, Row{base.path() + "/missing", false}, Row{base.path() + "/f", false}}) {
        EXPECT_EQ(MAIN_DirExists(r.path), r.exists) << r.path.toStdString();
        // Checked after each row, since testing a path by changing into it would give the right
        // answer but leave the program somewhere else.
        EXPECT_EQ(rt::CurDir(), base.path()) << r.path.toStdString();
    }
}

TEST(MainNormalizePath, RemovesSurroundingBlanksOnly)
{
    // The two leading spaces, the trailing space and the tab go; the space inside the file name
    // and the capital letter stay.
    EXPECT_EQ(MAIN_NormalizePath("  /a/B c.ico \t"), "/a/B c.ico");
    EXPECT_EQ(MAIN_NormalizePath("/Icons/A.ico"), "/Icons/A.ico");
    EXPECT_EQ(MAIN_NormalizePath(""), "");
}

} // namespace
