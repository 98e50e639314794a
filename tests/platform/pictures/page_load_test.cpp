// Pictures read away from the user-interface thread: a page decoded ahead on every core
// gives exactly what loading the cells one by one gives; each cell waits for its own
// picture with the window repainting; closing the window while a read is stalled saves
// Last Dir and ends the program; a page left before it finished cancels the reads that
// have not started; the runtime's waits hold input and the program's notifications back.
#include "IcoWriter.h"
#include "TestSupport.h"
#include "app/App.h"
#include "grid/Grid.h"
#include "lists/BadFileList.h"
#include "platform/base/Error.h"
#include "ico/IconReader.h"
#include "platform/files/FileNames.h"
#include "platform/controls/ListBox.h"
#include "platform/forms/FramePacer.h"
#include "platform/pictures/PageLoad.h"
#include "platform/pictures/Picture.h"
#include "platform/controls/PictureControls.h"
#include "platform/base/Seams.h"
#include "platform/controls/SimpleControls.h"
#include "platform/threads/Workers.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// Holds the reads of chosen files on their worker threads until opened, and counts every
// read that started. Opened and drained (no worker touches it any more) when it goes.
class ReadGate {
public:
    explicit ReadGate(std::function<bool(const QString&)> holds) : holds_(std::move(holds))
    {
        rt::seams().beforePictureRead = [this](const QString& path) { arrive(path); };
    }
    ~ReadGate()
    {
        open();
        rt::work::picturePool().waitIdle();
        rt::seams().beforePictureRead = nullptr;
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool isOpen() const
    {
        std::lock_guard lock(mutex_);
        return open_;
    }
    int held() const
    {
        std::lock_guard lock(mutex_);
        return held_;
    }
    int reads() const
    {
        std::lock_guard lock(mutex_);
        return reads_;
    }
    // Blocks until `n` reads are held at the gate.
    void waitHeld(int n)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return held_ >= n; });
    }

private:
    void arrive(const QString& path)
    {
        std::unique_lock lock(mutex_);
        ++reads_;
        if (open_ || !holds_(path))
            return;
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }

    std::function<bool(const QString&)> holds_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int held_ = 0, reads_ = 0;
};

// An icon whose one frame is a PNG of `side` pixels.
QByteArray pngIcon(int side, const QColor& color)
{
    return icowriter::iconOf({icowriter::square(side, icowriter::pngFrame(icowriter::solid(side, side, color)))});
}

class PageLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        rt::seams().modalShown = [this](rt::Form& f) {
            settle(1);
            if (auto* bad = dynamic_cast<BadFileListForm*>(&f)) {
                badWindows.push_back(itemsOf(bad->FileList));
                bad->OkBtn.click();
            } else {
                ADD_FAILURE() << "unexpected modal window " << f.caption().toStdString();
                f.unload();
            }
        };
    }
    void TearDown() override
    {
        rt::work::picturePool().waitIdle();
        rt::resetSeams();
        installUnexpectedMessageBoxGuard();
    }

    QString file(const QString& name) const { return work.path() + "/" + name; }

    void showForm()
    {
        ASSERT_TRUE(showMainWindow(form));
    }

    int visibleCells() const
    {
        int n = 0;
        for (int i = 0; i < form.IconImage.count(); ++i)
            n += form.IconImage[i].visible() ? 1 : 0;
        return n;
    }

    std::vector<IconEntry> entriesOf(const QStringList& paths) const
    {
        std::vector<IconEntry> entries;
        for (const QString& p : paths)
            entries.push_back({p, static_cast<int>(entries.size())});
        return entries;
    }

    QStringList goodIcons(int n, const QString& prefix)
    {
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            const QString p = file(QString("%1%2.ico").arg(prefix).arg(i, 3, 10, QChar('0')));
            writeFile(p, iconBytes(QColor::fromHsv((i * 37) % 360, 200, 220)));
            paths << p;
        }
        return paths;
    }

    QTemporaryDir work;
    ProgramDir prog;
    MainForm form;
    std::vector<QStringList> badWindows;
};

// Good icons (bitmaps and PNG frames), broken ones, and files that are no icon at all.
QStringList mixedFiles(const QString& dir)
{
    QStringList paths;
    for (int i = 0; i < 8; ++i) {
        const QString p = dir + QString("/good%1.ico").arg(i);
        writeFile(p, iconBytes(QColor::fromHsv(i * 45, 255, 200)));
        paths << p;
    }
    for (int side : {32, 64, 256}) {
        const QString p = dir + QString("/png%1.ico").arg(side);
        writeFile(p, pngIcon(side, QColor(20, side % 255, 200)));
        paths << p;
    }
    writeFile(dir + "/text.ico", "this is not an icon\n");
    writeFile(dir + "/empty.ico", QByteArray());
    writeFile(dir + "/truncated.ico", iconBytes(Qt::red).left(30));
    paths << dir + "/text.ico" << dir + "/empty.ico" << dir + "/truncated.ico";
    EXPECT_EQ(::mkfifo(QFile::encodeName(dir + "/fifo.ico").constData(), 0644), 0);
    EXPECT_EQ(::symlink("/nonexistent/target.ico", QFile::encodeName(dir + "/dangling.ico").constData()), 0);
    EXPECT_EQ(::symlink("/dev/zero", QFile::encodeName(dir + "/zero.ico").constData()), 0);
    EXPECT_TRUE(QDir().mkpath(dir + "/folder.ico"));
    paths << dir + "/fifo.ico" << dir + "/dangling.ico" << dir + "/zero.ico" << dir + "/folder.ico"
          << dir + "/vanished.ico";
    if (makeSocket(dir, "socket.ico"))
        paths << dir + "/socket.ico";
    return paths;
}

} // namespace

TEST_F(PageLoading, ThePageDecodedAheadGivesExactlyTheSerialResult)
{
    // A window of a few hundred cells, so that every worker has many pictures to read.
    showForm();
    form.setOuterSize(1200 * rt::TwipsPerPixel, 700 * rt::TwipsPerPixel);
    settle();
    const QStringList kinds = mixedFiles(work.path());
    const GridSize size = GRID_Dimensions();
    const int n = size.rows * size.columns;
    ASSERT_GT(n, 2 * kinds.size());
    // The same files again and again, in an order that mixes the kinds.
    QStringList page;
    for (int i = 0; i < n; ++i)
        page << kinds[(i * 7 + i / kinds.size()) % kinds.size()];
    const std::vector<IconEntry> entries = entriesOf(page);

    // What loading each cell on its own, in order, gives.
    const qreal dpr = rt::pictureScreenRatio();
    QStringList expectedBad;
    std::vector<QImage> expected;
    for (int i = 0; i < n; ++i) {
        const rt::ico::Decoded alone = rt::ico::readIconFile(rt::nameToBytes(page[i]), rt::PictureCellPixels, dpr);
        expected.push_back(alone ? alone.image : form.LoadErrorIconImage.picture().image());
        // A name with nothing behind it any more is not a bad file: the next reload drops it.
        const QFileInfo entry(page[i]);
        if (!alone && (entry.exists() || entry.isSymLink()))
            expectedBad << GRID_FileNameOf(page[i]);
    }
    EXPECT_GE(expectedBad.size(), 9);

    auto expectSerialResult = [&] {
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(page[i].toStdString());
            const rt::Image& cell = form.IconImage[i];
            EXPECT_TRUE(cell.visible());
            const CellPos pos = GRID_CellPos(i);
            EXPECT_EQ(cell.left(), static_cast<int>(pos.left));
            EXPECT_EQ(cell.top(), static_cast<int>(pos.top));
            EXPECT_EQ(cell.picture().image(), expected[static_cast<size_t>(i)]);
        }
        ASSERT_EQ(badWindows.size(), 1u);
        EXPECT_EQ(badWindows[0], expectedBad);
        EXPECT_EQ(visibleCells(), n);
        EXPECT_EQ(GRID_Selected(), -1);
        badWindows.clear();
    };

    // A slow file system: every read on a worker, finishing out of order (each waits a
    // little, by file).
    rt::seams().beforePictureRead = [](const QString& path) {
        std::this_thread::sleep_for(std::chrono::microseconds(qHash(path) % 400));
    };
    ASSERT_FALSE(rt::page::readsMayRunHere(page[0]));
    // As the window's own page loads do: disabled, so that a resize the window system
    // reports late waits instead of reloading the grid in the middle of this load.
    form.setEnabled(false);
    GRID_Load(entries);
    {
        SCOPED_TRACE("all reads on workers");
        expectSerialResult();
    }
    rt::work::picturePool().waitIdle();

    // The local disk of the test: the user-interface thread also reads what no worker has
    // started yet.
    rt::seams().beforePictureRead = nullptr;
    const bool local = rt::page::readsMayRunHere(page[0]);
    BFL_StartVisit();  // as if the directory were entered anew: its bad files are told again
    GRID_Load(entries);
    {
        SCOPED_TRACE(local ? "reads shared with the user-interface thread" : "reads on workers");
        expectSerialResult();
    }
}

TEST_F(PageLoading, EachCellWaitsForItsOwnPictureWhileTheWindowRepaints)
{
    showForm();
    const QStringList page = goodIcons(10, "wait");
    ReadGate gate([&](const QString& p) { return p == page[4]; });
    // Paints of the window itself (Qt's, from its retained drawing), counted while held.
    int paintsWhileHeld = -1, visibleWhenHeld = -1;
    bool updateAsked = false;
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    form.window()->installEventFilter(&paints);
    int atAsk = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Cell 4 cannot come before its picture: the load stands at 4 cells until opened.
        if (gate.isOpen() || gate.held() == 0 || !rt::work::waiting() || visibleCells() < 4)
            return;
        if (!updateAsked) {
            visibleWhenHeld = visibleCells();
            atAsk = paints.count;
            form.window()->update();  // as an exposure would
            updateAsked = true;
        } else if (paints.count > atAsk) {
            paintsWhileHeld = paints.count - atAsk;
            visibleWhenHeld = std::max(visibleWhenHeld, visibleCells());
            gate.open();
        }
    });
    tick.start();
    GRID_Load(entriesOf(page));
    tick.stop();

    EXPECT_EQ(visibleWhenHeld, 4);  // cells 0 .. 3 were up, cell 4 waited for its picture
    EXPECT_GE(paintsWhileHeld, 1);
    EXPECT_EQ(visibleCells(), 10);
    const rt::ico::Decoded alone = rt::ico::readIconFile(rt::nameToBytes(page[4]), rt::PictureCellPixels, rt::pictureScreenRatio());
    ASSERT_TRUE(alone);
    EXPECT_EQ(form.IconImage[4].picture().image(), alone.image);
    EXPECT_TRUE(badWindows.empty());
}

TEST_F(PageLoading, ClosingTheWindowDuringAStalledReadSavesLastDirAndEnds)
{
    EndRecorder ends;
    const QString dir = work.path() + "/slow";
    ASSERT_TRUE(QDir().mkpath(dir));
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QString("icon%1.ico").arg(i);
    writeIcons(dir, names);
    writeLastDirIni(prog.path(), dir);
    // The server stops answering at the third icon of the first page.
    ReadGate gate([](const QString& p) { return p.endsWith("/icon2.ico"); });
    int endsAtClose = -1;
    QString savedAtClose;
    bool heldAtClose = false;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        MainForm* main = shownMainWindow();
        if (!main || endsAtClose >= 0 || gate.held() == 0)
            return;
        heldAtClose = !gate.isOpen();
        main->window()->close();  // the window manager's close button
        endsAtClose = ends.count();
        savedAtClose = savedLastDir(prog.path());
        gate.open();
    });
    tick.start();
    APP_Start();
    (void)QTest::qWaitFor([&] { return endsAtClose >= 0; }, 30000);
    tick.stop();

    EXPECT_TRUE(heldAtClose);
    EXPECT_EQ(endsAtClose, 1);
    EXPECT_EQ(savedAtClose, dir);
}

TEST_F(PageLoading, APageLeftBeforeItFinishedCancelsTheReadsNotStarted)
{
    showForm();
    const QStringList page = goodIcons(60, "left");
    const int workers = rt::work::picturePool().threads();
    ASSERT_LT(workers, page.size());
    {
        ReadGate gate([](const QString&) { return true; });
        {
            rt::FramePacer pacer(form.IconPicture);
            rt::PageLoad load(std::vector<QString>(page.begin(), page.end()));
            gate.waitHeld(workers);  // every worker is in a read; the rest are queued
        }
        gate.open();
        rt::work::picturePool().waitIdle();
        // Only the reads that had started ran; none of the page's others began.
        EXPECT_EQ(gate.reads(), workers);
    }
    // The runtime goes on as before: a picture loads, and so does the whole page.
    const rt::Picture last = rt::LoadPicture(page.last());
    EXPECT_FALSE(last.isNull());
    GRID_Load(entriesOf(page.mid(0, 20)));
    EXPECT_EQ(visibleCells(), 20);
    EXPECT_EQ(form.IconImage[19].picture().image(), rt::LoadPicture(page[19]).image());
    EXPECT_TRUE(badWindows.empty());
}

// The listing said "regular file" for every name; by the time the pictures are read, five
// names are a FIFO that holds data, a link to a device, a directory, a socket and a FIFO
// that nobody writes to (a plain open of it for reading would wait forever). None of them
// blocks the page or is read: each is a bad file with its reason, and the FIFO still holds
// its data after the page.
TEST_F(PageLoading, NamesListedAsRegularFilesThatBecameFifosOrDevicesNeverBlockAndAreNotRead)
{
    showForm();
    const QString dir = work.path() + "/listed";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QStringList names{"a.ico", "b.ico", "c.ico", "d.ico", "e.ico", "f.ico"};
    writeIcons(dir, names);
    auto native = [&](const QString& name) { return QFile::encodeName(dir + "/" + name); };

    int fifoData = -1;
    std::once_flag replaced;
    rt::seams().beforePictureRead = [&](const QString&) {
        std::call_once(replaced, [&] {
            ::unlink(native("b.ico").constData());
            ASSERT_EQ(::mkfifo(native("b.ico").constData(), 0644), 0);
            fifoData = ::open(native("b.ico").constData(), O_RDWR | O_NONBLOCK);
            ASSERT_GE(fifoData, 0);
            ASSERT_EQ(::write(fifoData, "data", 4), 4);
            ::unlink(native("c.ico").constData());
            ASSERT_EQ(::symlink("/dev/zero", native("c.ico").constData()), 0);
            ::unlink(native("d.ico").constData());
            ASSERT_EQ(::mkdir(native("d.ico").constData(), 0755), 0);
            ::unlink(native("e.ico").constData());
            ASSERT_TRUE(makeSocket(dir, "e.ico"));
            ::unlink(native("f.ico").constData());
            ASSERT_EQ(::mkfifo(native("f.ico").constData(), 0644), 0);
        });
    };
    form.FileList.setPath(dir);
    ASSERT_EQ(form.FileList.listCount(), 6);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(form.FileList.listedAsRegular(i)) << "the listing gives no file type here";
    ASSERT_TRUE(waitUntil([&] { return !badWindows.empty(); }));

    EXPECT_EQ(badWindows.front(), (QStringList{"b.ico", "c.ico", "d.ico", "e.ico", "f.ico"}));
    EXPECT_EQ(visibleCells(), 6);
    const char* reasons[] = {"FIFO", "device", "directory", "socket", "FIFO"};
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(form.IconImage[i].toolTip().contains(QLatin1String(reasons[i - 1])))
            << form.IconImage[i].toolTip().toStdString();
    EXPECT_EQ(form.IconImage[0].picture().image(), rt::LoadPicture(dir + "/a.ico").image());
    char back[8] = {};
    EXPECT_EQ(::read(fifoData, back, sizeof back), 4);
    EXPECT_EQ(QByteArray(back, 4), "data");
    ::close(fifoData);
}

TEST_F(PageLoading, ALoadOutsideAPageGivesThePictureOrTheReason)
{
    const QString good = goodIcons(1, "alone").first();
    const rt::Picture p = rt::LoadPicture(good);
    EXPECT_EQ(p.image(), rt::ico::readIconFile(rt::nameToBytes(good), rt::PictureCellPixels, rt::pictureScreenRatio()).image);
    writeFile(file("broken.ico"), "no icon");
    EXPECT_THROW(rt::LoadPicture(file("broken.ico")), rt::Error);
    EXPECT_THROW(rt::LoadPicture(file("missing.ico")), rt::Error);
}

namespace {

// A window with one button and a paint handler that count what reaches them.
class ProbeForm : public rt::Form {
public:
    ProbeForm() : Button(this, "Button")
    {
        setClientSize(3000, 2000);
        Button.move(100, 100, 1500, 500);
        Button.setCaption("Press");
        Button.onClick = [this] { ++clicks; };
    }
    void onPaintForm() override { ++paintNotifications; }
    rt::CommandButton Button;
    int clicks = 0;
    int paintNotifications = 0;
};

} // namespace

TEST_F(PageLoading, AWaitForTheFileSystemHoldsInputAndTheProgramsNotifications)
{
    ProbeForm probe;
    showAndPaint(probe);
    ASSERT_TRUE(probe.enabled());
    const int paintsBefore = probe.paintNotifications;
    std::mutex m;
    std::condition_variable cv;
    bool release = false, askedDuringWait = false;
    int clicksDuringWait = -1, notificationsDuringWait = -1;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!rt::work::waiting() || askedDuringWait)
            return;
        askedDuringWait = true;
        QTest::mouseClick(probe.Button.widget(), Qt::LeftButton);
        probe.requestPaint();
        settle(2);
        clicksDuringWait = probe.clicks;
        notificationsDuringWait = probe.paintNotifications;
        std::lock_guard lock(m);
        release = true;
        cv.notify_all();
    });
    tick.start();
    const int answer = rt::work::call([&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        return 42;
    });
    tick.stop();
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(askedDuringWait);
    EXPECT_EQ(clicksDuringWait, 0);
    EXPECT_EQ(notificationsDuringWait, paintsBefore);
    settle(3);
    // The paint asked for during the wait comes after it; the click was taken as a click on
    // a busy window is: not at all.
    EXPECT_EQ(probe.paintNotifications, paintsBefore + 1);
    EXPECT_EQ(probe.clicks, 0);
    // Once no wait runs, the button takes clicks again.
    QTest::mouseClick(probe.Button.widget(), Qt::LeftButton);
    EXPECT_EQ(probe.clicks, 1);
}

TEST(WorkCall, AnErrorThrownOnTheWorkerComesBackToTheCaller)
{
    EXPECT_EQ(rt::work::call([] { return QString("done"); }), "done");
    EXPECT_THROW(rt::work::call([]() -> int { throw rt::Error("Directory cannot be opened: /x"); }), rt::Error);
    try {
        rt::work::call([] { throw rt::Error("the reason"); });
        ADD_FAILURE() << "no error came back";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.reason(), "the reason");
    }
}
