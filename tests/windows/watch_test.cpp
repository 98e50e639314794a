// The directory shown stays current while the main window is on screen: icon files and
// subdirectories that another program adds, deletes or renames are read again and the
// page reloaded, keeping the scroll position and the selected file; a burst of changes
// reloads a bounded number of times; nothing reloads while a modal window is open; bad
// files already reported in this visit of the directory are not reported again; a change
// made after a directory was entered and before its watch was in place is not lost.
#include "TestSupport.h"
#include "grid/Grid.h"
#include "lists/BadFileList.h"
#include "platform/base/Seams.h"
#include "platform/pictures/Picture.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

using namespace testing_support;

namespace {

// A shown main window on a temporary directory that the test changes behind its back.
class Watch : public ::testing::Test {
protected:
    void open(const QStringList& good, const QStringList& bad = {})
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir("shown"));
        writeIcons(shown, good, bad);
        // A reload is a report of the watch after which the directory shown lists other
        // icon files than before.
        const auto change = form.ShownDirWatch.onChange;
        form.ShownDirWatch.onChange = [this, change] {
            const QString path = form.FileList.path();
            const QStringList before = fileListNames();
            change();
            if (form.FileList.path() == path && fileListNames() != before)
                ++watchReloads;
        };
        ASSERT_TRUE(showMainWindow(form, shown));
        ASSERT_EQ(form.FileList.listCount(), good.size() + bad.size());
        ASSERT_EQ(form.ShownDirWatch.path(), shown);
    }

    QStringList fileListNames() const
    {
        QStringList names;
        for (int i = 0; i < form.FileList.listCount(); ++i)
            names << form.FileList.list(i);
        return names;
    }

    QString at(const QString& name) const { return shown + "/" + name; }
    void add(const QStringList& good, const QStringList& bad = {}) { writeIcons(shown, good, bad); }
    void remove(const QString& name) { ASSERT_TRUE(QFile::remove(at(name))) << name.toStdString(); }
    void rename(const QString& from, const QString& to) { ASSERT_TRUE(QFile::rename(at(from), at(to))); }

    // Waits until the page has been reloaded `reloads` times in all and is in place.
    ::testing::AssertionResult reloadedTimes(int reloads)
    {
        const bool done = waitUntil([&] {
            return watchReloads >= reloads && form.enabled() && !form.ShownDirWatch.pending();
        });
        settle();
        if (!done || watchReloads != reloads)
            return ::testing::AssertionFailure() << watchReloads << " reloads, want " << reloads;
        return ::testing::AssertionSuccess();
    }

    QString selectedName() const
    {
        const int sel = GRID_Selected();
        if (sel < 0 || sel >= static_cast<int>(form.IconEntries.size()))
            return QString();
        return GRID_FileNameOf(form.IconEntries[static_cast<size_t>(sel)].FileName);
    }

    QStringList pageNames() const
    {
        QStringList names;
        for (const IconEntry& e : form.IconEntries)
            names << GRID_FileNameOf(e.FileName);
        return names;
    }

    void click(int k)
    {
        const int inset = form.IconPicture.clientInset();
        QTest::mouseClick(form.IconPicture.widget(), Qt::LeftButton, Qt::NoModifier,
                          form.IconImage[k].rectPx().center() + QPoint(inset, inset));
        ASSERT_EQ(GRID_Selected(), k);
    }

    void scrollTo(int position)
    {
        form.IconScroll.scrollBar()->setValue(position);
        ASSERT_EQ(form.IconScroll.value(), position);
    }

    ProgramDir program;
    QTemporaryDir dir;
    const QString shown = dir.path() + "/shown";  // the directory the window shows
    MainForm form;
    int watchReloads = 0;  // the page reloaded because the directory shown changed
};

} // namespace

TEST_F(Watch, AddedIconsAppearAndTheSelectedFileStaysSelected)
{
    open(fileNames(10));
    click(5);
    add({"a0.ico", "g.ico"});
    ASSERT_TRUE(reloadedTimes(1));
    EXPECT_EQ(form.FileList.listCount(), 12);
    EXPECT_EQ(pageNames().front(), "a0.ico");
    EXPECT_EQ(pageNames().back(), "g.ico");
    // f05 moved one place on, and the selection with it.
    EXPECT_EQ(GRID_Selected(), 6);
    EXPECT_EQ(selectedName(), "f05.ico");
    EXPECT_EQ(form.FileLabel.caption(), "f05.ico");
    // The new files' cells show their pictures, on screen.
    EXPECT_TRUE(form.IconImage[0].visible());
    EXPECT_TRUE(form.IconImage[11].visible());
    EXPECT_EQ(form.IconImage[11].picture().image().pixelColor(16, 16), QColor(0, 0, 255));
    EXPECT_FALSE(form.NoFilesLabel.visible());
}

TEST_F(Watch, ADeletedSelectedFileHandsTheSelectionToTheFileInItsPlace)
{
    open(fileNames(10));
    struct Case {
        int cell;
        const char* removed;
        int wantCell;
        const char* wantName;
    };
    int reloads = 0;
    for (const Case& c : {Case{5, "f05.ico", 5, "f06.ico"}, Case{8, "f09.ico", 7, "f08.ico"},
                          Case{0, "f00.ico", 0, "f01.ico"}}) {
        SCOPED_TRACE(c.removed);
        click(c.cell);
        remove(c.removed);
        ASSERT_TRUE(reloadedTimes(++reloads));
        EXPECT_FALSE(pageNames().contains(c.removed));
        EXPECT_EQ(GRID_Selected(), c.wantCell);
        EXPECT_EQ(selectedName(), c.wantName);
        EXPECT_EQ(form.FileLabel.caption(), c.wantName);
    }
    EXPECT_EQ(form.FileList.listCount(), 7);
}

TEST_F(Watch, RenamedFilesAreListedUnderTheirNewNames)
{
    open(fileNames(10));
    click(5);
    rename("f01.ico", "z1.ico");
    ASSERT_TRUE(reloadedTimes(1));
    EXPECT_FALSE(pageNames().contains("f01.ico"));
    EXPECT_EQ(pageNames().back(), "z1.ico");
    EXPECT_EQ(selectedName(), "f05.ico");
    EXPECT_EQ(GRID_Selected(), 4);
    // The selected file renamed in place: the selection stays where it was.
    rename("f05.ico", "f05-renamed.ico");
    ASSERT_TRUE(reloadedTimes(2));
    EXPECT_EQ(selectedName(), "f05-renamed.ico");
    EXPECT_EQ(form.FileLabel.caption(), "f05-renamed.ico");
    EXPECT_EQ(GRID_Selected(), 4);
}

TEST_F(Watch, TheScrollPositionIsKeptAndFollowsTheSelectedFile)
{
    open(fileNames(40));
    scrollTo(3);
    click(13);
    ASSERT_EQ(selectedName(), "f25.ico");

    // A file after the page: nothing moves.
    add({"zz.ico"});
    ASSERT_TRUE(reloadedTimes(1));
    EXPECT_EQ(form.IconScroll.value(), 3);
    EXPECT_EQ(form.IconScroll.max(), 10);
    EXPECT_TRUE(form.IconScroll.enabled());
    EXPECT_EQ(form.IconEntries[0].FilePosition, 12);
    EXPECT_EQ(GRID_Selected(), 13);
    EXPECT_EQ(selectedName(), "f25.ico");

    // Five files before it: the page stays, the selected file is five cells on.
    add({"a0.ico", "a1.ico", "a2.ico", "a3.ico", "a4.ico"});
    ASSERT_TRUE(reloadedTimes(2));
    EXPECT_EQ(form.IconScroll.value(), 3);
    EXPECT_EQ(GRID_Selected(), 18);
    EXPECT_EQ(selectedName(), "f25.ico");

    // Most files gone: no scrolling any more, the file on the first and only page.
    for (const QString& n : QStringList{"a0.ico", "a1.ico", "a2.ico", "a3.ico", "a4.ico"} + fileNames(20))
        remove(n);
    ASSERT_TRUE(reloadedTimes(3));
    EXPECT_EQ(form.FileList.listCount(), 21);
    EXPECT_EQ(form.IconScroll.value(), 0);
    EXPECT_FALSE(form.IconScroll.enabled());
    EXPECT_EQ(GRID_Selected(), 5);
    EXPECT_EQ(selectedName(), "f25.ico");
    // And the scroll bar's own change handling was not run for the reload's move.
    EXPECT_FALSE(form.SuppressScrollChange);
}

TEST_F(Watch, TheSelectedFileScrolledOutOfTheKeptPageBringsItsColumnIntoView)
{
    open(fileNames(40));
    scrollTo(0);
    click(27);  // f27, last column of the page
    QStringList before;
    for (int i = 0; i < 8; ++i)
        before << QString("a%1.ico").arg(i);
    add(before);  // two columns in front of it
    ASSERT_TRUE(reloadedTimes(1));
    EXPECT_EQ(selectedName(), "f27.ico");
    // f27 is now file 35, column 8: the page moves just far enough to show it.
    EXPECT_EQ(form.IconScroll.value(), 2);
    EXPECT_EQ(GRID_Selected(), 35 - 8);
}

TEST_F(Watch, SubdirectoriesRefreshTheDirectoryListWithoutReloadingThePage)
{
    open(fileNames(3));
    ASSERT_EQ(form.DirList.listCount(), 0);
    ASSERT_TRUE(QDir(shown).mkdir("sub1"));
    ASSERT_TRUE(QDir(shown).mkdir("sub2"));
    writeFile(at("notes.txt"), "not an icon, not listed");
    ASSERT_TRUE(waitUntil([&] { return form.DirList.listCount() == 2 && !form.ShownDirWatch.pending(); }));
    EXPECT_EQ(form.DirList.list(0), at("sub1"));
    EXPECT_EQ(form.DirList.list(1), at("sub2"));
    // The directory shown is still the highlighted entry.
    EXPECT_EQ(form.DirList.listIndex(), -1);
    EXPECT_EQ(watchReloads, 0);
    ASSERT_TRUE(QDir(shown).rmdir("sub1"));
    ASSERT_TRUE(waitUntil([&] { return form.DirList.listCount() == 1; }));
    EXPECT_EQ(form.DirList.list(0), at("sub2"));
    EXPECT_EQ(watchReloads, 0);
    // Opening the new subdirectory goes the usual way.
    form.DirList.setPath(at("sub2"));
    EXPECT_EQ(form.FileList.path(), at("sub2"));
    EXPECT_EQ(form.ShownDirWatch.path(), at("sub2"));
}

TEST_F(Watch, ABurstOf500FilesReloadsAtMostTwiceAndItsBadFilesAreToldAtTheNextLoadTheUserCauses)
{
    std::vector<QStringList> listed;
    ModalCloser closer([&](rt::Form& f) { listed.push_back(itemsOf(dynamic_cast<BadFileListForm&>(f).FileList)); });
    open(fileNames(3));
    // Written as fast as the machine goes, with the window's events waiting meanwhile.
    QStringList burst;
    for (int i = 0; i < 498; ++i)
        burst << QString("g%1.ico").arg(i, 3, 10, QChar('0'));
    add(burst, {"b-bad1.ico", "b-bad2.ico"});
    ASSERT_TRUE(waitUntil([&] { return form.FileList.listCount() == 503; }));
    ASSERT_TRUE(waitUntil([&] { return form.enabled() && !form.ShownDirWatch.pending(); }));
    settle();
    EXPECT_GE(watchReloads, 1);
    EXPECT_LE(watchReloads, 2);
    // No window opens by itself; the bad files wear the error icon meanwhile.
    EXPECT_TRUE(listed.empty());
    EXPECT_TRUE(form.IconScroll.enabled());
    EXPECT_EQ(selectedName(), "f00.ico");
    EXPECT_EQ(pageNames().mid(0, 2), (QStringList{"b-bad1.ico", "b-bad2.ico"}));
    EXPECT_EQ(form.IconImage[0].picture().image(), form.LoadErrorIconImage.picture().image());
    // Once they have been still, they count as bad, and the next load the user causes
    // tells them, once.
    ASSERT_TRUE(waitUntil([&] { return BFL_HasKept() && form.enabled() && !form.ShownDirWatch.pending(); }));
    settle();
    EXPECT_TRUE(listed.empty());
    form.RefreshIconGrid();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], (QStringList{"b-bad1.ico", "b-bad2.ico"}));
    form.RefreshIconGrid();
    EXPECT_EQ(listed.size(), 1u);
}

TEST_F(Watch, AChangeWhileTheBadFileWindowIsOpenReloadsWhenItCloses)
{
    int windows = 0;
    int reloadsWhileOpen = -1, filesWhileOpen = -1;
    bool heldWhileOpen = false;
    std::vector<QStringList> listed;
    rt::seams().modalShown = [&](rt::Form& f) {
        ++windows;
        listed.push_back(itemsOf(dynamic_cast<BadFileListForm&>(f).FileList));
        if (windows == 1) {
            add({"c-new.ico"});
            heldWhileOpen = waitUntil([&] { return form.ShownDirWatch.held(); });
            settle();
            reloadsWhileOpen = watchReloads;
            filesWhileOpen = form.FileList.listCount();
        }
        f.unload();
    };
    open(fileNames(4), {"b-bad.ico"});
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_EQ(reloadsWhileOpen, 0);
    EXPECT_EQ(filesWhileOpen, 5);
    // Closing the window lets the reload through; the bad file it reported is not
    // reported again.
    ASSERT_TRUE(reloadedTimes(1));
    EXPECT_EQ(form.FileList.listCount(), 6);
    EXPECT_TRUE(pageNames().contains("c-new.ico"));
    EXPECT_EQ(windows, 1);

    // A bad file that arrives later opens no window by itself; the next load the user
    // causes tells it, alone.
    add({}, {"d-bad.ico"});
    ASSERT_TRUE(reloadedTimes(2));
    EXPECT_EQ(windows, 1);
    ASSERT_TRUE(waitUntil([&] { return BFL_HasKept() && form.enabled() && !form.ShownDirWatch.pending(); }));
    settle();
    EXPECT_EQ(windows, 1);
    form.RefreshIconGrid();
    ASSERT_EQ(windows, 2);
    EXPECT_EQ(listed[1], QStringList{"d-bad.ico"});

    // Entering the directory again starts a new visit: everything is reported again.
    form.DirList.setPath(dir.path());
    form.DirList.setPath(shown);
    ASSERT_EQ(windows, 3);
    EXPECT_EQ(listed[2], (QStringList{"b-bad.ico", "d-bad.ico"}));
    rt::seams().modalShown = nullptr;
}

TEST_F(Watch, TheShownDirectoryRemovedShowsTheNearestOneLeft)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("a/b"));
    writeIcons(dir.path() + "/a/b", fileNames(2));
    writeIcons(dir.path() + "/a", fileNames(1));
    ASSERT_TRUE(showMainWindow(form, dir.path() + "/a/b"));
    ASSERT_EQ(form.FileList.path(), dir.path() + "/a/b");
    ASSERT_TRUE(QDir(dir.path() + "/a/b").removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return form.FileList.path() == dir.path() + "/a" && form.enabled(); }));
    EXPECT_EQ(form.DirList.path(), dir.path() + "/a");
    EXPECT_EQ(form.FileList.listCount(), 1);
    EXPECT_EQ(form.FileLabel.caption(), "f00.ico");
    EXPECT_EQ(form.ShownDirWatch.path(), dir.path() + "/a");
}

namespace {
// Holds the putting in place of the watches of `dir` (the questions that enter and list it
// go by), until opened.
class WatchHeld {
public:
    explicit WatchHeld(const QString& dir)
    {
        rt::seams().beforeWatching = [s = state_, dir](const QString& path) {
            if (path != dir)
                return;
            std::unique_lock lock(s->mutex);
            s->opened.wait(lock, [&] { return s->open; });
        };
    }
    ~WatchHeld()
    {
        open();
        rt::seams().beforeWatching = nullptr;
    }
    void open()
    {
        std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->opened.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
} // namespace

TEST_F(Watch, AChangeBeforeTheWatchOfADirectoryJustEnteredIsInPlaceIsShown)
{
    struct Case {
        const char* what;
        std::function<void(const QString& next)> change;
        std::function<bool()> shown;
    };
    const std::vector<Case> cases = {
        {"an icon added", [](const QString& next) { writeIcons(next, {"f00a.ico"}); },
         [this] { return pageNames().contains("f00a.ico"); }},
        {"an icon on the page written anew",
         [](const QString& next) {
             // Bad bytes where a picture was: once read again, its cell shows another.
             QFile f(next + "/" + fileName(1));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_EQ(f.write("not an icon"), 11);
         },
         [this] { return form.IconImage[1].picture().image().pixelColor(16, 16) != QColor(0, 0, 255); }},
    };
    open(fileNames(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString next = dir.path() + "/" + QString::fromLatin1(c.what).replace(' ', '-');
        ASSERT_TRUE(QDir().mkpath(next));
        writeIcons(next, fileNames(3));
        {
            WatchHeld held(next);
            form.DirList.setPath(next);
            settle();
            ASSERT_EQ(form.FileList.path(), next);
            ASSERT_EQ(pageNames(), fileNames(3));
            ASSERT_EQ(form.IconImage[1].picture().image().pixelColor(16, 16), QColor(0, 0, 255));
            EXPECT_TRUE(form.ShownDirWatch.adding());
            c.change(next);
        }
        EXPECT_TRUE(waitUntil([&] { return c.shown() && form.enabled() && !form.ShownDirWatch.pending(); }));
    }
}

// Icons written in the moment their directory is entered bear the stamp of the moment the
// page reads them (stamps from the future stand for that here): once the watch is in place
// they are looked at again and, being what was read, are neither told nor read again.
TEST_F(Watch, IconsStampedAsTheirPageIsReadAreNotToldAsWrittenAfterwards)
{
    open(fileNames(1));
    const QString next = dir.path() + "/next";
    ASSERT_TRUE(QDir().mkpath(next));
    writeIcons(next, fileNames(3));
    const timespec later{::time(nullptr) + 3600, 0};
    const timespec times[2] = {later, later};
    for (const QString& name : QDir(next).entryList(QDir::Files))
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(next + "/" + name).constData(), times, 0), 0);
    int reports = 0;
    QSet<QString> written;
    const auto change = form.ShownDirWatch.onChange;
    form.ShownDirWatch.onChange = [&, change] {
        ++reports;
        written += form.ShownDirWatch.takeWrittenFiles();
        change();
    };
    {
        WatchHeld held(next);
        form.DirList.setPath(next);
        settle();
        ASSERT_EQ(form.FileList.path(), next);
        ASSERT_EQ(pageNames(), fileNames(3));
        ASSERT_TRUE(form.ShownDirWatch.adding());
    }
    // A change found by the second look is pending from then on, until it is reported.
    ASSERT_TRUE(waitUntil([&] {
        return !form.ShownDirWatch.adding() && !form.ShownDirWatch.lookingAgain() && !form.ShownDirWatch.pending();
    }));
    settle();
    EXPECT_EQ(written, QSet<QString>{});
    EXPECT_EQ(reports, 0);
}

