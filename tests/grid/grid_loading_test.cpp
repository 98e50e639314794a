// Loading a directory into the grid: pages, the empty state, the scroll range,
// unreadable files and the bad-file window, the disabled window during a load, and real
// icons written by an independent writer (icoutils' icotool).
#include "MainWindowTest.h"
#include "TestSupport.h"
#include "grid/Grid.h"
#include "lists/BadFileList.h"
#include "platform/controls/ListBox.h"
#include "platform/files/Paths.h"
#include "platform/forms/FramePacer.h"
#include "platform/pictures/PageLoad.h"
#include "platform/base/Seams.h"
#include "platform/pictures/StoredIcons.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

QString iconName(int i) { return QString("icon%1.ico").arg(i, 2, 10, QChar('0')); }

QStringList iconNames(int n)
{
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << iconName(i);
    return names;
}

// Counts paint events of a widget and notes how many of the grid's cells were visible at
// each of them.
class PaintProbe : public QObject {
public:
    PaintProbe(QWidget* widget, std::function<int()> visibleCells) : visibleCells_(std::move(visibleCells))
    {
        widget->installEventFilter(this);
    }
    std::vector<int> visibleAtPaint;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            visibleAtPaint.push_back(visibleCells_());
        return false;
    }

private:
    std::function<int()> visibleCells_;
};

class GridLoading : public MainWindowTest {
protected:
    // Every bad-file window is recorded (then answered with OK, as a person would).
    void badFileWindowUp(BadFileListForm& bad) override
    {
        badWindows.push_back(itemsOf(bad.FileList));
        mainEnabledWhileBadWindowUp.push_back(form.enabled());
        visibleWhileBadWindowUp.push_back(visibleCells());
        if (onBadWindow)
            onBadWindow(bad);
    }

    // A directory with `n` valid icons icon00.ico ... and the given broken ones.
    QString dirWith(const QString& name, int n, const QStringList& bad = {})
    {
        const QString p = dir(name);
        writeIcons(p, iconNames(n), bad);
        return p;
    }

    bool isErrorIcon(int cell) const
    {
        return form.IconImage[cell].picture().image() == form.LoadErrorIconImage.picture().image();
    }

    // Pixels of the grid as drawn on screen, in its client area (inside the border).
    QImage renderedGrid() const { return form.IconPicture.widget()->grab().toImage(); }
    QColor rendered(const QImage& shot, int x, int y) const
    {
        const int inset = form.IconPicture.clientInset();
        return shot.pixelColor(x + inset, y + inset);
    }

    bool layerIsEmpty() const
    {
        const QImage& layer = form.IconPicture.layer();
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x)
                if (qAlpha(layer.pixel(x, y)) != 0)
                    return false;
        return true;
    }

    std::vector<QStringList> badWindows;
    std::vector<bool> mainEnabledWhileBadWindowUp;
    std::vector<int> visibleWhileBadWindowUp;
    std::function<void(BadFileListForm&)> onBadWindow;
};

} // namespace

// ---- the empty directory ------------------------------------------------------------

TEST_F(GridLoading, TheStartInAnEmptyDirectoryShowsTheEmptyState)
{
    EXPECT_EQ(form.FileList.path(), start);
    EXPECT_TRUE(form.NoFilesLabel.visible());
    EXPECT_TRUE(form.NoFilesLabel.widget()->isVisible());
    EXPECT_EQ(visibleCells(), 0);
    EXPECT_EQ(GRID_Selected(), -1);
    EXPECT_FALSE(form.GridLoadPending);
}

TEST_F(GridLoading, AnEmptyDirectoryShowsNoFilesLabelNoCellNoFrameAndAnEmptyName)
{
    open(dirWith("three", 3));
    ASSERT_EQ(visibleCells(), 3);
    ASSERT_EQ(GRID_Selected(), 0);
    ASSERT_FALSE(layerIsEmpty());  // the frame of cell 0
    ASSERT_FALSE(form.NoFilesLabel.visible());

    open(dir("empty"));
    EXPECT_TRUE(form.NoFilesLabel.visible());
    EXPECT_TRUE(form.NoFilesLabel.widget()->isVisible());
    EXPECT_EQ(form.NoFilesLabel.caption(), "No .ICO files");
    EXPECT_EQ(visibleCells(), 0);
    EXPECT_TRUE(layerIsEmpty());
    const QImage shot = renderedGrid();
    EXPECT_EQ(rendered(shot, 2, 20), QColor(Qt::white));  // where the frame of cell 0 was
    EXPECT_EQ(rendered(shot, 20, 39), QColor(Qt::white));
    EXPECT_EQ(rendered(shot, 20, 20), QColor(Qt::white));  // where cell 0 was
    EXPECT_EQ(form.FileLabel.caption(), "");
    EXPECT_FALSE(form.IconScroll.enabled());
    EXPECT_FALSE(form.IconScroll.widget()->isEnabled());
    EXPECT_EQ(GRID_Selected(), -1);
    // The page array keeps the previous page; nothing refers to it now.
    EXPECT_EQ(form.IconEntries.size(), 3u);
    EXPECT_TRUE(badWindows.empty());
    EXPECT_TRUE(form.enabled());
    EXPECT_FALSE(form.GridLoadPending);
}

TEST_F(GridLoading, AnEmptyDirectoryAfterAScrollingOneLeavesTheScrollBarDisabled)
{
    open(dirWith("forty", 40));
    form.IconScroll.setValue(3);
    ASSERT_EQ(form.IconEntries[0].FilePosition, 12);
    open(dir("empty"));
    EXPECT_FALSE(form.IconScroll.enabled());
    EXPECT_EQ(visibleCells(), 0);
    EXPECT_TRUE(form.NoFilesLabel.visible());
}

// ---- page sizes and the scroll range ------------------------------------------------

TEST_F(GridLoading, TwentyEightFilesFitOnePageAndTheScrollBarStaysDisabled)
{
    const QString d = dirWith("28", 28);
    open(d);
    const GridSize size = GRID_Dimensions();
    ASSERT_EQ(size.rows, 4);
    ASSERT_EQ(size.columns, 7);
    ASSERT_EQ(form.IconEntries.size(), 28u);
    EXPECT_EQ(visibleCells(), 28);
    EXPECT_EQ(form.IconImage.count(), 28);
    for (int i = 0; i < 28; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form.IconEntries[i].FileName, d + "/" + iconName(i));
        EXPECT_EQ(form.IconEntries[i].FilePosition, i);
        EXPECT_EQ(form.IconImage[i].left(), (i / 4) * 600 + 70);
        EXPECT_EQ(form.IconImage[i].top(), (i % 4) * 600 + 70);
        EXPECT_EQ(form.IconImage[i].width(), 480);
        EXPECT_EQ(form.IconImage[i].height(), 480);
        EXPECT_FALSE(isErrorIcon(i));
    }
    EXPECT_FALSE(form.IconScroll.enabled());
    EXPECT_EQ(GRID_Selected(), 0);
    EXPECT_EQ(form.FileLabel.caption(), iconName(0));
    EXPECT_FALSE(form.NoFilesLabel.visible());
    EXPECT_TRUE(badWindows.empty());
    // The page is on screen: the frame around cell 0 and a blue icon in cell 27.
    const QImage shot = renderedGrid();
    EXPECT_EQ(rendered(shot, 2, 20), QColor(192, 192, 192));  // grey: the grid has not the focus
    const QRect c27 = form.IconImage[27].rectPx();
    EXPECT_EQ(rendered(shot, c27.x() + 16, c27.y() + 16), QColor(0, 0, 255));
}

TEST_F(GridLoading, TwentyNineFilesScrollUntilOnlyTheLastFileIsShownInCellZero)
{
    const QString d = dirWith("29", 29);
    open(d);
    EXPECT_EQ(form.IconEntries.size(), 28u);
    ASSERT_TRUE(form.IconScroll.enabled());
    EXPECT_EQ(form.IconScroll.min(), 0);
    EXPECT_EQ(form.IconScroll.max(), 7);
    EXPECT_EQ(form.IconScroll.smallChange(), 1);
    EXPECT_EQ(form.IconScroll.largeChange(), 7);
    EXPECT_EQ(form.IconScroll.value(), 0);
    EXPECT_FALSE(form.SuppressScrollChange);

    form.IconScroll.setValue(7);
    settle(2);
    ASSERT_EQ(form.IconEntries.size(), 1u);
    EXPECT_EQ(form.IconEntries[0].FileName, d + "/" + iconName(28));
    EXPECT_EQ(form.IconEntries[0].FilePosition, 28);
    EXPECT_EQ(visibleCells(), 1);
    EXPECT_TRUE(form.IconImage[0].visible());
    EXPECT_EQ(form.IconImage[0].left(), 70);
    EXPECT_EQ(form.IconImage[0].top(), 70);
    EXPECT_EQ(GRID_Selected(), 0);
    EXPECT_EQ(form.FileLabel.caption(), iconName(28));
    // ShowScrollPage enables the scroll bar again after its page.
    EXPECT_TRUE(form.IconScroll.enabled());
    EXPECT_TRUE(form.enabled());
    EXPECT_FALSE(form.GridLoadPending);
}

TEST_F(GridLoading, ThirtyFilesNeedEightColumns)
{
    const QString d = dirWith("30", 30);
    open(d);
    EXPECT_EQ(form.IconScroll.max(), 7);  // 8 columns: 7 full, the last with 2 files
    EXPECT_EQ(form.IconScroll.largeChange(), 7);
    form.IconScroll.setValue(7);
    settle(2);
    ASSERT_EQ(form.IconEntries.size(), 2u);
    EXPECT_EQ(form.IconEntries[0].FilePosition, 28);
    EXPECT_EQ(form.IconEntries[1].FilePosition, 29);
    EXPECT_EQ(form.IconEntries[1].FileName, d + "/" + iconName(29));
    EXPECT_EQ(form.IconImage[1].top(), 670);
    EXPECT_EQ(visibleCells(), 2);

    // A page in the middle: position 1 starts at file 4.
    form.IconScroll.setValue(1);
    settle(2);
    ASSERT_EQ(form.IconEntries.size(), 26u);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(form.IconEntries[i].FilePosition, 4 + i) << i;
    EXPECT_EQ(visibleCells(), 26);
}

TEST_F(GridLoading, ManyFilesNeverMakeMoreCellsThanThePageHolds)
{
    open(dirWith("hundred", 100));
    EXPECT_EQ(form.IconEntries.size(), 28u);
    EXPECT_EQ(form.IconImage.count(), 28);
    EXPECT_EQ(form.IconScroll.max(), 24);
}

// ---- paths --------------------------------------------------------------------------

TEST(GridPaths, ASeparatorIsAddedUnlessThePathEndsInOne)
{
    struct Case { const char* path; const char* withSeparator; };
    for (const Case& c : {Case{"/", "/"}, Case{"/tmp", "/tmp/"}, Case{"/a/b", "/a/b/"},
                          Case{"/a/b/", "/a/b/"}, Case{"/media/USB STICK", "/media/USB STICK/"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(rt::paths::withSeparator(c.path), QString(c.withSeparator));
    }
}

TEST_F(GridLoading, EntriesOfADirectoryGivenWithATrailingSeparatorHaveOneSeparator)
{
    // The file list holds a directory without its trailing separator, so only a root
    // ends in one; the entries never get two.
    const QString d = dirWith("trailing", 2);
    open(d + "/");
    EXPECT_EQ(form.FileList.path(), d);
    ASSERT_EQ(form.IconEntries.size(), 2u);
    EXPECT_EQ(form.IconEntries[0].FileName, d + "/" + iconName(0));
    EXPECT_FALSE(form.IconEntries[1].FileName.contains("//"));
}

// ---- unreadable files ---------------------------------------------------------------

TEST_F(GridLoading, AFileThatIsNotAPictureShowsTheErrorIconAndIsListedByName)
{
    const QString d = dir("onebad");
    writeIcons(d, {"a.ico", "c.ico"}, {"b.ico"});
    open(d);
    ASSERT_EQ(form.IconEntries.size(), 3u);
    // Its entry keeps the full path; its cell is shown like any other.
    EXPECT_EQ(form.IconEntries[1].FileName, d + "/b.ico");
    EXPECT_EQ(form.IconEntries[1].FilePosition, 1);
    EXPECT_TRUE(form.IconImage[1].visible());
    EXPECT_TRUE(isErrorIcon(1));
    EXPECT_FALSE(isErrorIcon(0));
    EXPECT_FALSE(isErrorIcon(2));
    EXPECT_EQ(form.LoadErrorIconImage.picture().image(), rt::icons::loadError().image());
    // The window came after the whole page was in place, listing the name only.
    ASSERT_EQ(badWindows.size(), 1u);
    EXPECT_EQ(badWindows[0], QStringList{"b.ico"});
    EXPECT_EQ(visibleWhileBadWindowUp[0], 3);
    // The error icon is what the screen shows in cell 1.
    const QImage shot = renderedGrid();
    const QRect r = form.IconImage[1].rectPx();
    QImage cell(r.size(), QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::white);
    QPainter(&cell).drawImage(0, 0, form.LoadErrorIconImage.picture().image());
    for (int y = 0; y < 32; y += 3)
        for (int x = 0; x < 32; x += 3)
            ASSERT_EQ(rendered(shot, r.x() + x, r.y() + y), cell.pixelColor(x, y)) << x << "," << y;
    EXPECT_FALSE(badFileWindowCountsAsUp());
}

TEST_F(GridLoading, TheBadCellCanBeSelectedAndItsNameShown)
{
    const QString d = dir("selectbad");
    writeIcons(d, {"a.ico"}, {"b.ico"});
    open(d);
    form.IconImage_Click(1);
    EXPECT_EQ(GRID_Selected(), 1);
    EXPECT_EQ(form.FileLabel.caption(), "b.ico");
}

TEST_F(GridLoading, TwoBadFilesAreListedInPageOrderInOneWindow)
{
    const QString d = dir("twobad");
    writeIcons(d, {"b.ico", "d.ico", "e.ico"}, {"c-broken.ico", "a-broken.ico"});
    open(d);
    ASSERT_EQ(badWindows.size(), 1u);
    EXPECT_EQ(badWindows[0], (QStringList{"a-broken.ico", "c-broken.ico"}));
    EXPECT_TRUE(isErrorIcon(0));
    EXPECT_TRUE(isErrorIcon(2));
    EXPECT_EQ(visibleWhileBadWindowUp[0], 5);
}

TEST_F(GridLoading, EachPageTellsItsOwnBadFilesAndEachOneOncePerVisit)
{
    const QString d = dir("pages");
    QStringList good;
    for (int i = 0; i < 40; ++i)
        if (i != 2 && i != 30)
            good << iconName(i);
    writeIcons(d, good, {iconName(2), iconName(30)});
    open(d);
    ASSERT_EQ(badWindows.size(), 1u);
    EXPECT_EQ(badWindows[0], QStringList{iconName(2)});
    form.IconScroll.setValue(7);  // files 28 .. 39
    ASSERT_EQ(badWindows.size(), 2u);
    EXPECT_EQ(badWindows[1], QStringList{iconName(30)});
    EXPECT_TRUE(isErrorIcon(2));
    // Back on the first page: the page is loaded again with its error icon, and its bad
    // file, told already in this visit, is not told again.
    const int loads = gridLoadCount();
    form.IconScroll.setValue(0);
    EXPECT_EQ(gridLoadCount() - loads, 1);
    EXPECT_EQ(badWindows.size(), 2u);
    EXPECT_TRUE(isErrorIcon(2));
    form.RefreshIconGrid();
    EXPECT_EQ(badWindows.size(), 2u);
    // Leaving the directory and entering it again is a new visit.
    open(dir("elsewhere"));
    open(d);
    ASSERT_EQ(badWindows.size(), 3u);
    EXPECT_EQ(badWindows[2], QStringList{iconName(2)});
}

TEST_F(GridLoading, APageWithToldAndNewBadFilesListsOnlyTheNewOnes)
{
    const QString d = dir("newbad");
    writeIcons(d, iconNames(3), {"b-bad.ico"});
    open(d);
    ASSERT_EQ(badWindows.size(), 1u);
    EXPECT_EQ(badWindows[0], QStringList{"b-bad.ico"});
    // Two more files turn bad; the reload tells those two, in page order.
    writeFile(d + "/" + iconName(0), "broken now");
    writeFile(d + "/" + iconName(2), "broken too");
    form.RefreshIconGrid();
    ASSERT_EQ(badWindows.size(), 2u);
    EXPECT_EQ(badWindows[1], (QStringList{iconName(0), iconName(2)}));
    EXPECT_TRUE(isErrorIcon(0));
    EXPECT_TRUE(isErrorIcon(1));
    EXPECT_TRUE(isErrorIcon(3));
}

TEST_F(GridLoading, AFileThatVanishedAfterTheListWasReadIsNoBadFileAndTheNextReloadDropsIt)
{
    const QString d = dirWith("vanish", 3);
    form.FileList.onPathChange = [&] {
        QFile::remove(d + "/" + iconName(1));
        form.FileList_PathChange();
    };
    open(d);
    // Its cell shows the error icon for the moment; no window tells of it.
    EXPECT_TRUE(badWindows.empty());
    EXPECT_TRUE(isErrorIcon(1));
    // The directory is read again by itself and the page is loaded without it.
    ASSERT_TRUE(waitUntil([&] { return form.FileList.listCount() == 2 && form.enabled(); }));
    settle();
    ASSERT_EQ(form.IconEntries.size(), 2u);
    EXPECT_EQ(GRID_FileNameOf(form.IconEntries[1].FileName), iconName(2));
    EXPECT_FALSE(isErrorIcon(1));
    EXPECT_TRUE(badWindows.empty());
}

// ---- the window during a load -------------------------------------------------------

TEST_F(GridLoading, TheWindowIsDisabledDuringALoadAndEnabledAfterWithTheFocusBack)
{
    form.window()->activateWindow();
    (void)QTest::qWaitForWindowActive(form.window());
    form.DirList.setFocus();
    settle(2);
    ASSERT_EQ(form.activeControl(), &form.DirList);

    const QString d = dir("focus");
    writeIcons(d, iconNames(6), {"zz-bad.ico"});
    // During the load: a timer that fires in the first round of events after a cell, and
    // a click on Copy that must not get through to the disabled window.
    ScriptedMessageBoxes boxes;
    std::vector<bool> enabledInLoad;
    int clicksTried = 0;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        enabledInLoad.push_back(form.enabled());
        if (clicksTried++ == 0) {
            QTest::mouseClick(form.CopyBtn.widget(), Qt::LeftButton);
            QTest::keyClick(form.IconPicture.widget(), Qt::Key_Right);
        }
    });
    probe.start();
    form.FileList.setPath(d);  // the whole load runs inside this call
    probe.stop();
    settle(2);

    ASSERT_FALSE(enabledInLoad.empty());
    for (bool on : enabledInLoad)
        EXPECT_FALSE(on);
    ASSERT_EQ(mainEnabledWhileBadWindowUp.size(), 1u);
    EXPECT_FALSE(mainEnabledWhileBadWindowUp[0]);
    EXPECT_TRUE(boxes.calls().empty()) << "the click on Copy reached the disabled window";
    EXPECT_EQ(GRID_Selected(), 0) << "the key reached the disabled window";

    EXPECT_TRUE(form.enabled());
    EXPECT_EQ(form.activeControl(), &form.DirList);
    EXPECT_TRUE(form.DirList.hasFocus());
}

TEST_F(GridLoading, TheFocusInTheGridComesBackToTheGrid)
{
    form.window()->activateWindow();
    (void)QTest::qWaitForWindowActive(form.window());
    const QString d = dir("gridfocus");
    writeIcons(d, iconNames(3), {"zz-bad.ico"});
    form.IconPicture.setFocus();
    settle(2);
    open(d);
    EXPECT_EQ(form.activeControl(), &form.IconPicture);
    EXPECT_TRUE(form.IconPicture.hasFocus());
}

TEST_F(GridLoading, EventsAreProcessedAfterEachCell)
{
    const int n = 12;
    const QString d = dirWith("events", n);
    PaintProbe paints(form.IconPicture.widget(), [this] { return visibleCells(); });
    // A display frame passes with every round of events, so each cell may go to the screen.
    qint64 now = 0;
    rt::seams().frameClock = [&now] { return now; };
    int timerRounds = 0;
    std::vector<int> visibleAtTimer;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++timerRounds;
        now += rt::FrameMs;
        visibleAtTimer.push_back(visibleCells());
    });
    tick.start();
    form.FileList.setPath(d);  // the whole load runs inside this call
    tick.stop();
    // Each icon was on screen within a frame of its own load: a paint of the grid came with
    // exactly k cells visible, for every k.
    for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(std::find(paints.visibleAtPaint.begin(), paints.visibleAtPaint.end(), k),
                  paints.visibleAtPaint.end());
        EXPECT_NE(std::find(visibleAtTimer.begin(), visibleAtTimer.end(), k), visibleAtTimer.end());
    }
    EXPECT_GE(timerRounds, n);
}

TEST_F(GridLoading, APageLoadGoesToTheScreenAtMostOnceAFrame)
{
    const int n = 12;
    const QString d = dirWith("frames", n);
    PaintProbe paints(form.IconPicture.widget(), [this] { return visibleCells(); });
    // The whole load happens within one display frame: the screen gets the first update
    // and then the finished page, not one update for every cell.
    rt::seams().frameClock = [] { return qint64(1000); };
    int timerRounds = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++timerRounds; });
    tick.start();
    form.FileList.setPath(d);
    tick.stop();
    EXPECT_GE(timerRounds, n);  // the events still came after every cell
    // While cells were still coming, the grid went to the screen once (the frame's first
    // update); the finished page came next. (The selection drawn after the load may add
    // paints of the whole page.)
    const auto during = std::count_if(paints.visibleAtPaint.begin(), paints.visibleAtPaint.end(),
                                      [&](int visible) { return visible < n; });
    EXPECT_LE(during, 1) << ::testing::PrintToString(paints.visibleAtPaint);
    ASSERT_FALSE(paints.visibleAtPaint.empty());
    EXPECT_EQ(paints.visibleAtPaint.back(), n);
    EXPECT_EQ(visibleCells(), n);
}

// ---- scrolling and the pending flag -------------------------------------------------

TEST_F(GridLoading, FromAScrolledDirectoryToOneThatScrollsThePositionGoesToZeroWithOneLoad)
{
    open(dirWith("forty", 40));
    form.IconScroll.setValue(7);
    ASSERT_EQ(form.IconEntries[0].FilePosition, 28);
    badWindows.clear();

    // The next directory has a bad file on its first page and another one on the page of
    // position 7: a page load at position 7 would report it.
    const QString d = dir("thirtysix");
    QStringList good;
    for (int i = 0; i < 36; ++i)
        if (i != 1 && i != 29)
            good << iconName(i);
    writeIcons(d, good, {iconName(1), iconName(29)});
    const int loads = gridLoadCount();
    open(d);
    EXPECT_EQ(gridLoadCount() - loads, 1);
    ASSERT_EQ(badWindows.size(), 1u) << "a page was loaded twice";
    EXPECT_EQ(badWindows[0], QStringList{iconName(1)});
    EXPECT_EQ(form.IconScroll.value(), 0);
    EXPECT_EQ(form.IconScroll.max(), 8);
    EXPECT_TRUE(form.IconScroll.enabled());
    EXPECT_FALSE(form.SuppressScrollChange);
    EXPECT_EQ(form.IconEntries[0].FilePosition, 0);
    EXPECT_EQ(form.IconEntries.size(), 28u);
    EXPECT_EQ(GRID_Selected(), 0);
    EXPECT_EQ(form.FileLabel.caption(), iconName(0));
}

TEST_F(GridLoading, APositionBeyondTheNewMaximumGoesToZeroWithOneLoadToo)
{
    open(dirWith("forty", 40));
    form.IconScroll.setValue(9);
    ASSERT_EQ(form.IconEntries[0].FilePosition, 36);
    badWindows.clear();
    const QString d = dir("thirty");
    QStringList good = iconNames(30);
    good.removeAt(0);
    writeIcons(d, good, {iconName(0)});
    const int loads = gridLoadCount();
    open(d);  // needs 8 columns: the maximum 7 lies below the old position 9
    EXPECT_EQ(gridLoadCount() - loads, 1);
    ASSERT_EQ(badWindows.size(), 1u);
    EXPECT_EQ(form.IconScroll.max(), 7);
    EXPECT_EQ(form.IconScroll.value(), 0);
    EXPECT_EQ(form.IconScroll.widget()->property("value").toInt(), 0);
    EXPECT_FALSE(form.SuppressScrollChange);
    EXPECT_EQ(form.IconEntries[0].FilePosition, 0);
}

TEST_F(GridLoading, GridLoadPendingIsClearedByBothLoaders)
{
    const QString d = dirWith("pending", 40);
    open(d);
    form.GridLoadPending = true;
    form.RefreshIconGrid();
    EXPECT_FALSE(form.GridLoadPending);
    form.GridLoadPending = true;
    form.IconScroll.setValue(2);
    EXPECT_FALSE(form.GridLoadPending);
    EXPECT_EQ(form.IconEntries[0].FilePosition, 8);
}

TEST(GridLoadingBeforeTheFirstPaint, TheFirstPaintLoadsThePendingDirectoryOnce)
{
    ProgramDir prog;
    QTemporaryDir d;
    writeIcons(d.path(), iconNames(5), {"bad.ico"});
    ASSERT_TRUE(QDir::setCurrent(d.path()));
    int windows = 0;
    rt::seams().modalShown = [&](rt::Form& f) { ++windows; f.unload(); };
    MainForm form;
    initModulesFor(form);
    form.load();  // the load handling points the lists at the directory; no paint yet
    EXPECT_TRUE(form.GridLoadPending);
    EXPECT_FALSE(form.WindowReady);
    EXPECT_TRUE(form.IconEntries.empty());
    showAndPaint(form);
    EXPECT_FALSE(form.GridLoadPending);
    EXPECT_EQ(form.IconEntries.size(), 6u);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(GRID_Selected(), 0);
    rt::resetSeams();
    installUnexpectedMessageBoxGuard();
}

// ---- real icons by an independent writer --------------------------------------------

namespace {

QString icotool()
{
    return QStandardPaths::findExecutable("icotool");
}

// Runs icotool -c with the arguments; the icon lands in `out`.
void makeIcon(const QString& out, const QStringList& args)
{
    QProcess p;
    p.start(icotool(), QStringList{"-c", "-o", out} + args);
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo(out).size() > 0);
}

// Blocks of `side` pixels in colours from a seed: different seeds give different pictures.
QImage blocks(int size, int side, int colours, int seed, bool alpha = false)
{
    QImage img(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int k = ((y / side) * (size / side) + x / side) % colours;
            const int r = (k * 53 + seed * 97) % 256, g = (k * 101 + seed * 31) % 256, b = (k * 29 + seed * 151) % 256;
            const int a = alpha && x >= size / 2 ? 64 + (y * 4) % 128 : 255;
            img.setPixelColor(x, y, QColor(r, g, b, a));
        }
    return img;
}

// A smooth picture with a different colour in each quadrant (a flip shows at once).
QImage gradient(int size, int seed)
{
    QImage img(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool right = x >= size / 2, bottom = y >= size / 2;
            img.setPixelColor(x, y, QColor((x * 255 / size + seed * 40) % 256, (y * 255 / size) % 256,
                                           right ? (bottom ? 240 : 20) : (bottom ? 160 : 90)));
        }
    return img;
}

QImage solid(int size, const QColor& c)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

QString savePng(const QString& dir, const QString& name, const QImage& img)
{
    const QString path = dir + "/" + name;
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

struct GoodIcon {
    QString name;
    QImage expected;     // the 32 x 32 picture the cell must show
    bool exact = true;   // compare exactly (else within a tolerance)
    // The pixels compared: all, unless a scaled picture blends at its colour edges.
    std::function<bool(int x, int y)> compared = [](int, int) { return true; };
};

} // namespace

TEST_F(GridLoading, RealIconsOfEveryKindShowTheirOwnPicturesAndBrokenOnesTheErrorIcon)
{
    ASSERT_FALSE(icotool().isEmpty()) << "icotool is missing: scripts/install-deps.sh installs icoutils";
    QTemporaryDir src;
    const QString d = dir("real");
    std::vector<GoodIcon> good;

    // 1-bit: two colours in a pattern of 8-pixel blocks.
    const QImage one = blocks(32, 8, 2, 1);
    makeIcon(d + "/a01-bmp1.ico", {"-b", "1", savePng(src.path(), "one.png", one)});
    good.push_back({"a01-bmp1.ico", one});
    // 4-bit: 16 colours.
    const QImage four = blocks(32, 8, 16, 2);
    makeIcon(d + "/a03-bmp4.ico", {"-b", "4", savePng(src.path(), "four.png", four)});
    good.push_back({"a03-bmp4.ico", four});
    // 8-bit: 64 colours.
    const QImage eight = blocks(32, 4, 64, 3);
    makeIcon(d + "/a04-bmp8.ico", {"-b", "8", savePng(src.path(), "eight.png", eight)});
    good.push_back({"a04-bmp8.ico", eight});
    // 24-bit.
    const QImage rgb = gradient(32, 4);
    makeIcon(d + "/a06-bmp24.ico", {"-b", "24", savePng(src.path(), "rgb.png", rgb)});
    good.push_back({"a06-bmp24.ico", rgb});
    // 32-bit with partial transparency on the right half.
    const QImage argb = blocks(32, 4, 64, 5, true);
    makeIcon(d + "/a07-bmp32.ico", {"-b", "32", savePng(src.path(), "argb.png", argb)});
    good.push_back({"a07-bmp32.ico", argb, false});
    // A PNG frame of 32 x 32.
    const QImage png = gradient(32, 6);
    makeIcon(d + "/a09-png32.ico", {"--raw=" + savePng(src.path(), "png.png", png)});
    good.push_back({"a09-png32.ico", png});
    // Several sizes: 16, 32 and 48 as bitmaps and 256 as PNG; the cell shows the 32 one.
    const QImage multi32 = blocks(32, 8, 16, 7);
    makeIcon(d + "/a10-multi.ico",
             {"-b", "24", savePng(src.path(), "m16.png", solid(16, QColor(200, 0, 0))),
              "-b", "24", savePng(src.path(), "m32.png", multi32),
              "-b", "24", savePng(src.path(), "m48.png", solid(48, QColor(0, 200, 0))),
              "--raw=" + savePng(src.path(), "m256.png", solid(256, QColor(0, 0, 200)))});
    good.push_back({"a10-multi.ico", multi32});
    // Only a 256 x 256 PNG frame: scaled down to the cell.
    QImage big(256, 256, QImage::Format_ARGB32);
    {
        big.fill(QColor(250, 200, 10));
        QPainter p(&big);
        p.fillRect(QRect(128, 128, 128, 128), QColor(20, 60, 220));
    }
    QImage bigExpected(32, 32, QImage::Format_ARGB32);
    {
        bigExpected.fill(QColor(250, 200, 10));
        QPainter p(&bigExpected);
        p.fillRect(QRect(16, 16, 16, 16), QColor(20, 60, 220));
    }
    makeIcon(d + "/a12-png256.ico", {"--raw=" + savePng(src.path(), "big.png", big)});
    good.push_back({"a12-png256.ico", bigExpected, false,
                    [](int x, int y) { return std::abs(x - 16) > 2 && std::abs(y - 16) > 2; }});
    // Upper-case name and extension: still an icon of the directory.
    const QImage upper = gradient(32, 2);
    makeIcon(d + "/A16-UPPER.ICO", {"-b", "24", savePng(src.path(), "upper.png", upper)});
    good.push_back({"A16-UPPER.ICO", upper});

    // A PNG file under an icon's name shows, as the platform's picture loader shows it.
    writeFile(d + "/a08-png-renamed.ico", readAll(src.path() + "/png.png"));
    good.push_back({"a08-png-renamed.ico", png});

    // Broken copies, by hand.
    const QByteArray bmp24 = readAll(d + "/a06-bmp24.ico");
    const QByteArray png32 = readAll(d + "/a09-png32.ico");
    writeFile(d + "/a02-truncated.ico", bmp24.left(bmp24.size() / 2));
    writeFile(d + "/a05-not-an-icon.ico", "GIF89a, or rather some text\n");
    QByteArray badOffset = bmp24;
    badOffset[18] = char(0x00), badOffset[19] = char(0xFF), badOffset[20] = char(0xFF), badOffset[21] = char(0x7F);
    writeFile(d + "/a11-bad-offset.ico", badOffset);
    writeFile(d + "/a13-empty.ico", QByteArray());
    QByteArray zeroCount = bmp24;
    zeroCount[4] = 0, zeroCount[5] = 0;
    writeFile(d + "/a14-zero-count.ico", zeroCount);
    writeFile(d + "/a15-png-cut.ico", png32.left(png32.size() - 40));
    QByteArray absurd = bmp24;
    // The bitmap header of the frame (at 22, after the directory) claims a width of 2^31 - 1.
    absurd[22 + 4] = char(0xFF), absurd[22 + 5] = char(0xFF), absurd[22 + 6] = char(0xFF), absurd[22 + 7] = char(0x7F);
    writeFile(d + "/a17-absurd-width.ico", absurd);
    const QStringList broken{"a02-truncated.ico", "a05-not-an-icon.ico",
                             "a11-bad-offset.ico", "a13-empty.ico", "a14-zero-count.ico",
                             "a15-png-cut.ico", "a17-absurd-width.ico"};

    open(d);
    const int n = static_cast<int>(good.size() + broken.size());
    ASSERT_EQ(form.FileList.listCount(), n);
    ASSERT_EQ(static_cast<int>(form.IconEntries.size()), n);
    ASSERT_EQ(visibleCells(), n);
    const QImage shot = renderedGrid();

    auto cellOf = [&](const QString& name) {
        for (size_t i = 0; i < form.IconEntries.size(); ++i)
            if (form.IconEntries[i].FileName == d + "/" + name)
                return static_cast<int>(i);
        return -1;
    };
    for (const GoodIcon& g : good) {
        SCOPED_TRACE(g.name.toStdString());
        const int cell = cellOf(g.name);
        ASSERT_GE(cell, 0);
        EXPECT_FALSE(isErrorIcon(cell));
        const QImage pic = form.IconImage[cell].picture().image().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(pic.size(), QSize(32, 32));
        const QRect r = form.IconImage[cell].rectPx();
        int mismatches = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                if (!g.compared(x, y))
                    continue;
                const QColor want = g.expected.pixelColor(x, y), got = pic.pixelColor(x, y);
                const int tol = g.exact ? 0 : 3;
                const bool close = std::abs(want.alpha() - got.alpha()) <= tol &&
                                   (want.alpha() < 8 || (std::abs(want.red() - got.red()) <= tol + 255 / want.alpha() &&
                                                         std::abs(want.green() - got.green()) <= tol + 255 / want.alpha() &&
                                                         std::abs(want.blue() - got.blue()) <= tol + 255 / want.alpha()));
                if (!close && mismatches++ < 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " want " << want.name(QColor::HexArgb).toStdString()
                                  << " got " << got.name(QColor::HexArgb).toStdString();
                }
                // On screen, an opaque pixel is the picture's own.
                if (want.alpha() == 255 && g.exact && (x % 5 == 0) && (y % 5 == 0)) {
                    EXPECT_EQ(rendered(shot, r.x() + x, r.y() + y).rgb(), want.rgb()) << x << "," << y;
                }
            }
        EXPECT_EQ(mismatches, 0);
    }
    for (const QString& name : broken) {
        SCOPED_TRACE(name.toStdString());
        const int cell = cellOf(name);
        ASSERT_GE(cell, 0);
        EXPECT_TRUE(isErrorIcon(cell));
        EXPECT_TRUE(form.IconImage[cell].visible());
    }
    // After the page, one window lists the broken ones by name, in page order.
    ASSERT_EQ(badWindows.size(), 1u);
    EXPECT_EQ(badWindows[0], broken);
    EXPECT_EQ(visibleWhileBadWindowUp[0], n);
}

// ---- a root directory ---------------------------------------------------------------

namespace {

// Gives this test's process a root directory of its own: in a mount namespace of this
// process only, a small file system over /mnt holds the same directories as the real root
// (bind mounts) and the same links, and becomes "/" by chroot. The machine's root is not
// touched, and nothing is ever removed recursively across the bind mounts: they vanish
// with the process. Returns an empty string, or why it could not be done.
QString enterPrivateRoot()
{
    if (::geteuid() != 0)
        return "needs root to mount";
    const QFileInfoList entries =
        QDir("/").entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "no right to make a mount namespace";
    const QByteArray root = "/mnt";
    if (!QFileInfo(root).isDir() || ::mount("tmpfs", root.constData(), "tmpfs", 0, "size=4m,mode=755") != 0)
        return "cannot mount a file system over /mnt";
    for (const QFileInfo& e : entries) {
        const QByteArray name = QFile::encodeName(e.fileName());
        const QByteArray inside = root + "/" + name;
        if (e.isSymLink()) {
            if (::symlink(QFile::encodeName(e.symLinkTarget()).constData(), inside.constData()) != 0)
                return "cannot make link " + e.fileName();
        } else if (e.isDir()) {
            if (::mkdir(inside.constData(), 0755) != 0)
                return "cannot make " + e.fileName();
            if (name == "mnt")
                continue;
            if (::mount(QFile::encodeName(e.absoluteFilePath()).constData(), inside.constData(), nullptr,
                        MS_BIND | MS_REC, nullptr) != 0)
                return "cannot bind " + e.fileName();
        }
    }
    if (::chdir(root.constData()) != 0 || ::chroot(".") != 0 || ::chdir("/") != 0)
        return "cannot change the root";
    return QString();
}

} // namespace

// The last suite of the file: after it the process has a root of its own.
TEST_F(GridLoading, ZZ_ARootDirectoryGetsNoSecondSeparator)
{
    const QString why = enterPrivateRoot();
    if (!why.isEmpty())
        GTEST_SKIP() << "a root of the test's own is not possible here: " << why.toStdString();
    writeIcons("/", {"root-a.ico", "root-b.ico"}, {"root-bad.ico"});
    ASSERT_TRUE(QFileInfo("/root-a.ico").isFile());
    ASSERT_TRUE(QFileInfo("/usr/bin").isDir());

    open("/");
    EXPECT_EQ(form.FileList.path(), "/");
    ASSERT_EQ(form.IconEntries.size(), 3u);
    EXPECT_EQ(form.IconEntries[0].FileName, "/root-a.ico");
    EXPECT_EQ(form.IconEntries[1].FileName, "/root-b.ico");
    EXPECT_EQ(form.IconEntries[2].FileName, "/root-bad.ico");
    // The paths name real files: the two icons show, the bad one is listed by name.
    EXPECT_FALSE(isErrorIcon(0));
    EXPECT_FALSE(isErrorIcon(1));
    EXPECT_TRUE(isErrorIcon(2));
    ASSERT_EQ(badWindows.size(), 1u);
    EXPECT_EQ(badWindows[0], QStringList{"root-bad.ico"});
    EXPECT_EQ(form.FileLabel.caption(), "root-a.ico");
}
