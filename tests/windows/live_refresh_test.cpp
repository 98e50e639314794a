// One thing at a time while other programs change the directory shown: a wait for a worker
// runs none of the program's handlers (the watch and a resize come after it, each loading
// once); keys typed during a reload the user did not cause take effect after it, in
// order; such a reload opens no window and judges no file still being written; the command
// line's icon stays selected through a resize; the directory list keeps its scroll
// position; the help says what happens.
#include "TestSupport.h"
#include "grid/Grid.h"
#include "lists/BadFileList.h"
#include "platform/forms/HeldInput.h"
#include "platform/services/MessageBox.h"
#include "platform/threads/Workers.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace testing_support;

namespace {

class LiveRefresh : public ::testing::Test {
protected:
    void open(const QStringList& good, const QStringList& bad = {})
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("shown"));
        writeIcons(shown, good, bad);
        countReloads();
        ASSERT_TRUE(showMainWindow(form, shown));
    }

    // Counts the watch's reports that reloaded the page, from the outside.
    void countReloads()
    {
        const auto change = form.ShownDirWatch.onChange;
        form.ShownDirWatch.onChange = [this, change] {
            const int loads = gridLoadCount();
            inReport = true;
            change();
            inReport = false;
            if (gridLoadCount() != loads)
                ++reloads;
        };
    }

    QString selectedName() const
    {
        const int sel = GRID_Selected();
        if (sel < 0 || sel >= static_cast<int>(form.IconEntries.size()))
            return QString();
        return GRID_FileNameOf(form.IconEntries[static_cast<size_t>(sel)].FileName);
    }

    bool quiet() const { return form.enabled() && !form.ShownDirWatch.pending() && !rt::input::held(); }

    ProgramDir program;
    QTemporaryDir dir;
    const QString shown = dir.path() + "/shown";
    MainForm form;
    int reloads = 0;        // reports of the watch that reloaded the page
    bool inReport = false;  // a report of the watch is being acted on
};

// A timer of the test's own that acts while the user-interface thread waits.
void everyFewMs(QObject* owner, const std::function<void()>& tick)
{
    auto* t = new QTimer(owner);
    QObject::connect(t, &QTimer::timeout, tick);
    t->start(10);
}

} // namespace

TEST_F(LiveRefresh, AWatchReportAndAResizeDuringAWaitRunAfterItEachLoadingOnce)
{
    open(fileNames(6));
    const int loadsBefore = gridLoadCount();
    const int reloadsBefore = reloads;
    const int rowsBefore = GRID_Dimensions().rows;
    const int heightBefore = form.window()->height();
    int loadsInside = -1, reloadsInside = -1;
    bool heldInside = false, resizedInside = false;
    std::atomic<bool> release{false};
    bool changed = false;
    QObject scope;
    everyFewMs(&scope, [&] {
        if (!rt::work::waiting() || release)
            return;
        if (!changed) {
            // Another program adds a file, and the window manager makes the window taller.
            changed = true;
            writeIcons(shown, {"a-new.ico"});
            form.window()->resize(form.window()->width(), form.window()->height() + 120);
            return;
        }
        if (form.ShownDirWatch.held() || gridLoadCount() != loadsBefore) {
            heldInside = form.ShownDirWatch.held();
            resizedInside = form.window()->height() != heightBefore && GRID_Dimensions().rows != rowsBefore;
            loadsInside = gridLoadCount() - loadsBefore;
            reloadsInside = reloads - reloadsBefore;
            release = true;
        }
    });
    // A platform call that takes its time: the user-interface thread waits for a worker.
    const auto start = std::chrono::steady_clock::now();
    rt::work::call([&] {
        while (!release && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ASSERT_TRUE(release) << "the watch's report was neither held nor given during the wait";
    EXPECT_TRUE(heldInside);
    EXPECT_EQ(loadsInside, 0);
    EXPECT_EQ(reloadsInside, 0);
    EXPECT_FALSE(resizedInside);  // the resize notification waits too
    // After the wait: the resize's reload and the watch's, one load each, none inside another.
    ASSERT_TRUE(waitUntil([&] { return reloads == reloadsBefore + 1 && quiet(); }));
    settle();
    EXPECT_EQ(gridLoadCount() - loadsBefore, 2);
    EXPECT_EQ(form.FileList.listCount(), 7);
    EXPECT_EQ(gridRows(), GRID_Dimensions().rows);
    EXPECT_EQ(selectedName(), fileName(0));
}

TEST_F(LiveRefresh, KeysTypedDuringAReloadOfItsOwnTakeEffectAfterItInOrder)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("shown/sub"));
    open(fileNames(8));
    ASSERT_EQ(form.DirList.listCount(), 1);
    form.IconPicture.setFocus();
    settle();
    // Reads that take a while, so that the reload is under way when the keys come.
    rt::seams().beforePictureRead = [](const QString&) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    bool typed = false;
    int keptDuring = -1;
    QObject scope;
    everyFewMs(&scope, [&] {
        if (typed || !GRID_Loading() || !inReport)
            return;
        typed = true;
        // Alt+D to the directory list, Down to "sub", Enter to open it.
        QWindow* w = form.window()->windowHandle();
        QTest::keyClick(w, Qt::Key_D, Qt::AltModifier);
        QTest::keyClick(w, Qt::Key_Down);
        QTest::keyClick(w, Qt::Key_Return);
        keptDuring = rt::input::keptCount();
    });
    writeIcons(shown, {"a-new.ico"});
    ASSERT_TRUE(waitUntil([&] { return typed && quiet() && form.FileList.path() == shown + "/sub"; }))
        << "the directory shown is " << form.FileList.path().toStdString();
    rt::seams().beforePictureRead = nullptr;
    EXPECT_GE(keptDuring, 6);  // presses and releases, none delivered during the reload
    EXPECT_EQ(form.DirList.path(), shown + "/sub");
    EXPECT_EQ(form.activeControl(), &form.DirList);
    EXPECT_EQ(rt::input::keptCount(), 0);
}

TEST_F(LiveRefresh, AFileWrittenInTwoPartsOpensNoWindowAndShowsItsPictureWhenWhole)
{
    int windows = 0;
    ModalCloser closer([&](rt::Form&) { ++windows; });
    open(fileNames(3));
    const QByteArray whole = iconBytes(Qt::blue);
    QFile f(shown + "/b-slow.ico");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(whole.left(whole.size() / 2)), whole.size() / 2);
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(waitUntil([&] { return form.FileList.listCount() == 4 && quiet(); }));
    settle();
    // Half a file: the error picture for now, and no window.
    ASSERT_EQ(GRID_FileNameOf(form.IconEntries[0].FileName), "b-slow.ico");
    EXPECT_EQ(form.IconImage[0].picture().image(), form.LoadErrorIconImage.picture().image());
    EXPECT_EQ(windows, 0);
    // The writer pauses well past a second, then finishes.
    const int reloadsBefore = reloads;
    ASSERT_TRUE(waitUntil([&] { return reloads > reloadsBefore && quiet(); }));  // looked at once still
    EXPECT_EQ(windows, 0);
    ASSERT_EQ(f.write(whole.mid(whole.size() / 2)), whole.size() - whole.size() / 2);
    f.close();
    ASSERT_TRUE(waitUntil([&] {
        return quiet() && form.IconImage[0].picture().image() != form.LoadErrorIconImage.picture().image();
    }));
    EXPECT_EQ(form.IconImage[0].picture().image().pixelColor(16, 16), QColor(Qt::blue));
    EXPECT_EQ(windows, 0);
    EXPECT_FALSE(BFL_HasKept());
    // Nor does the next load the user causes tell it.
    form.RefreshIconGrid();
    EXPECT_EQ(windows, 0);
}

TEST_F(LiveRefresh, ABadFileRemovedBeforeTheNextLoadIsNeverTold)
{
    std::vector<QStringList> listed;
    ModalCloser closer([&](rt::Form& f) { listed.push_back(itemsOf(dynamic_cast<BadFileListForm&>(f).FileList)); });
    open(fileNames(3));
    writeIcons(shown, {}, {"b-bad.ico", "c-bad.ico"});
    ASSERT_TRUE(waitUntil([&] { return BFL_HasKept() && quiet(); }));
    settle();
    EXPECT_TRUE(listed.empty());
    ASSERT_TRUE(QFile::remove(shown + "/b-bad.ico"));
    ASSERT_TRUE(waitUntil([&] { return form.FileList.listCount() == 4 && quiet(); }));
    settle();
    form.RefreshIconGrid();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], QStringList{"c-bad.ico"});
}

TEST_F(LiveRefresh, TheCommandLinesIconStaysSelectedThroughResizesAndTheBadFileListOpensOnce)
{
    int windows = 0;
    ModalCloser closer([&](rt::Form&) { ++windows; });
    ASSERT_TRUE(QDir(dir.path()).mkdir("shown"));
    writeIcons(shown, fileNames(60), {"a-bad.ico"});
    ASSERT_TRUE(QDir::setCurrent(shown));
    initModulesFor(form);
    // As `zintara FILE` opens the window.
    form.StartDir = shown;
    form.StartIcon = shown + "/" + fileName(40);
    showAndPaint(form);
    ASSERT_EQ(selectedName(), fileName(40));
    for (const QSize by : {QSize(90, 0), QSize(0, 80), QSize(-150, -60), QSize(400, 300)}) {
        SCOPED_TRACE(testing::Message() << by.width() << "," << by.height());
        const int loads = gridLoadCount();
        form.window()->resize(form.window()->size() + by);
        ASSERT_TRUE(waitUntil([&] { return gridLoadCount() > loads && form.enabled(); }));
        settle();
        EXPECT_EQ(gridLoadCount() - loads, 1);
        EXPECT_EQ(selectedName(), fileName(40));
        EXPECT_EQ(form.FileLabel.caption(), fileName(40));
    }
    // Minimized and restored, too.
    form.setWindowState(rt::WindowState::Minimized);
    settle();
    form.setWindowState(rt::WindowState::Normal);
    ASSERT_TRUE(waitUntil([&] { return form.enabled(); }));
    settle();
    EXPECT_EQ(selectedName(), fileName(40));
    EXPECT_EQ(windows, 1);
    // Once the user chooses another, a resize goes back to the first column as always.
    QTest::keyClick(form.window()->windowHandle(), Qt::Key_Down);
    form.window()->resize(form.window()->size() + QSize(30, 0));
    ASSERT_TRUE(waitUntil([&] { return form.enabled(); }));
    settle();
    EXPECT_EQ(GRID_Selected(), 0);
    EXPECT_EQ(form.IconScroll.value(), 0);
}

TEST_F(LiveRefresh, AWheelScrolledDirectoryListStaysWhereItWasWhenASubdirectoryAppears)
{
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString("shown/d%1").arg(i, 2, 10, QChar('0'))));
    open(fileNames(2));
    QListWidget* list = form.DirList.listWidget();
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    const int top = bar->value();
    const QPoint at = list->viewport()->rect().center();
    for (int i = 0; i < 5; ++i) {
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
    }
    settle();
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, top);
    const int highlighted = form.DirList.listIndex();
    ASSERT_TRUE(QDir(shown).mkdir("d30-new"));
    ASSERT_TRUE(waitUntil([&] { return form.DirList.listCount() == 61 && quiet(); }));
    settle();
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(form.DirList.listIndex(), highlighted);
}

TEST(LiveRefreshHelp, TheBadFileTopicSaysEachFileIsToldOncePerVisitAndWhatLiveRefreshDoes)
{
    const QByteArray help = readFile(QStringLiteral(ZINTARA_SOURCE_DIR "/resources/zintar.hlp"));
    const qsizetype from = help.indexOf("#topic 200 ");
    ASSERT_GE(from, 0);
    const qsizetype to = help.indexOf("\n#topic ", from + 1);
    const QString topic = QString::fromUtf8(help.mid(from, to < 0 ? -1 : to - from)).simplified();
    EXPECT_FALSE(topic.contains("comes back each time a view with bad files is loaded"));
    EXPECT_TRUE(topic.contains("told once while you stay in its directory"));
    EXPECT_TRUE(topic.contains("never opens this window for them on its own"));
    EXPECT_TRUE(topic.contains("still being written"));
}

// ---- the directory shown renamed, moved or removed by another program -----------------

TEST_F(LiveRefresh, TheShownDirectoryRenamedIsFollowedToItsNewNameWithTheSelectionKept)
{
    int windows = 0;
    ModalCloser closer([&](rt::Form&) { ++windows; });
    open(fileNames(6), {"z-bad.ico"});
    ASSERT_EQ(windows, 1);
    const int inset = form.IconPicture.clientInset();
    QTest::mouseClick(form.IconPicture.widget(), Qt::LeftButton, Qt::NoModifier,
                      form.IconImage[3].rectPx().center() + QPoint(inset, inset));
    ASSERT_EQ(selectedName(), fileName(3));
    const QString renamed = dir.path() + "/renamed";
    ASSERT_TRUE(QDir().rename(shown, renamed));
    ASSERT_TRUE(waitUntil([&] { return form.FileList.path() == renamed && quiet(); }));
    settle();
    EXPECT_EQ(form.DirList.path(), renamed);
    EXPECT_EQ(form.ShownDirWatch.path(), renamed);
    EXPECT_EQ(selectedName(), fileName(3));
    EXPECT_EQ(form.IconEntries[3].FileName, renamed + "/" + fileName(3));
    // The same directory under its new name: its bad file was told already.
    EXPECT_EQ(windows, 1);
}

TEST_F(LiveRefresh, CopyRightAfterARenameCopiesTheNameThatIsThere)
{
    ScriptedMessageBoxes boxes;
    open(fileNames(4));
    const QString renamed = dir.path() + "/renamed";
    ASSERT_TRUE(QDir().rename(shown, renamed));
    // At once, before the window has heard of it.
    boxes.answer(rt::mb::IdYes);
    form.CopyBtn_Click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Copy " + renamed + "/" + fileName(0) + " to clipboard?");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), renamed + "/" + fileName(0));
    EXPECT_EQ(form.FileList.path(), renamed);
}

TEST_F(LiveRefresh, TheShownDirectoryMovedElsewhereOrRemovedShowsTheNearestOneAbove)
{
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(QDir(dir.path()).mkpath("shown/inner"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("away"));
    writeIcons(shown + "/inner", fileNames(2));
    writeIcons(shown, fileNames(1));
    ASSERT_TRUE(showMainWindow(form, shown + "/inner"));
    ASSERT_EQ(form.FileList.path(), shown + "/inner");
    // Moved into another directory: the name it had leads nowhere; the window goes up.
    ASSERT_TRUE(QDir().rename(shown + "/inner", dir.path() + "/away/inner"));
    ASSERT_TRUE(waitUntil([&] { return form.FileList.path() == shown && quiet(); }));
    EXPECT_EQ(form.DirList.path(), shown);
    EXPECT_EQ(form.FileLabel.caption(), fileName(0));
    // A Copy never hands out a name that is not there.
    ASSERT_TRUE(QFile::remove(shown + "/" + fileName(0)));
    form.CopyBtn_Click();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_NE(QGuiApplication::clipboard()->text(), shown + "/" + fileName(0));
}
