/*
 * Runs windows inside the test process: it puts hooks in the runtime's seams, writes fixtures to
 * disk and pumps events until windows have painted. ScriptedMessageBoxes, EndRecorder and
 * ModalCloser install hooks that capture the object itself, so each must live as long as its hook,
 * and its destructor takes the hook out. showMainWindow and startProgram both end in
 * waitForFirstPaint, which is built on settle. Test volumes, the grid load count and the current
 * accessibility recorder are file-level state, so they carry over from one test to the next unless
 * cleared.
 */
#include "TestSupport.h"

#include "IcoWriter.h"
#include "app/App.h"
#include "grid/Grid.h"
#include "help/HelpAccess.h"
#include "lists/BadFileList.h"
#include "lists/ListStrings.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PictureControls.h"
#include "platform/forms/Events.h"
#include "platform/files/Drives.h"
#include "platform/files/Stamps.h"
#include "platform/services/MessageBox.h"
#include "settings/SavedSettings.h"
#include "windows/MAIN/MainForm.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <private/qguiapplication_p.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <thread>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace testing_support {

void installUnexpectedMessageBoxGuard()
{
    rt::seams().msgBox = [](const QString& text, int style, const QString& title) {
        ADD_FAILURE() << "unexpected message box: " << title.toStdString() << ": " << text.toStdString();
        return (style & 0x0F) == rt::mb::YesNo ? rt::mb::IdNo : rt::mb::IdOk;
    };
}

namespace {
QList<rt::MountedVolume> testVolumes;

// The machine's volumes and the test's, read through the runtime's seam; the list the
// seam reads is a copy, as the read runs on a worker.
void useTestVolumes()
{
    if (testVolumes.isEmpty())
        rt::seams().mountedVolumes = nullptr;
    else
        rt::seams().mountedVolumes = [extra = testVolumes] { return rt::drives::machineVolumes() + extra; };
    rt::drives::readVolumes();
}
} // namespace

void addTestVolume(const QString& root, const QString& label)
{
    // cleanPath drops a trailing slash except on the root, so "/mnt/a" and "/mnt/a/" both end as
    // "/mnt/a/" and "/" does not become "//".
    QString r = QDir::cleanPath(root);
    if (!r.endsWith(u'/'))
        r += u'/';
    testVolumes.append({r, label, true});
    useTestVolumes();
}

void clearTestVolumes()
{
    testVolumes.clear();
    useTestVolumes();
}

void initModulesFor(MainForm& form)
{
    CFG_Init();
    APP_InitModules(form);
}

::testing::AssertionResult showMainWindow(MainForm& form, const QString& openIn)
{
    if (!openIn.isEmpty() && !QDir::setCurrent(openIn))
        return ::testing::AssertionFailure() << "cannot make " << openIn.toStdString() << " current";
    initModulesFor(form);
    form.show(rt::Modeless);
    waitForFirstPaint(form);
    // The wait before this is bounded and reports nothing, so the flag is what tells a painted
    // window from one that gave up.
    if (!form.WindowReady)
        return ::testing::AssertionFailure() << "the main window's first paint did not run";
    return ::testing::AssertionSuccess();
}

// The hook in place is saved before the new one replaces it. Objects may therefore nest, as long
// as they end in reverse order.
ScriptedMessageBoxes::ScriptedMessageBoxes() : previous_(rt::seams().msgBox)
{
    rt::seams().msgBox = [this](const QString& text, int style, const QString& title) {
        calls_.push_back({text, style, title});
        if (answers_.empty())
            return (style & 0x0F) == rt::mb::YesNo || (style & 0x0F) == rt::mb::YesNoCancel ? rt::mb::IdYes
                                                                                              : rt::mb::IdOk;
        const int id = answers_.front();
        answers_.pop_front();
        return id;
    };
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { rt::seams().msgBox = previous_; }

EndRecorder::EndRecorder()
{
    rt::seams().endProgram = [this] { ++count_; };
}

// Clears the hook instead of restoring an earlier one, so recorders do not nest: the inner one's
// end would leave the outer one deaf.
EndRecorder::~EndRecorder() { rt::seams().endProgram = nullptr; }

ProgramDir::ProgramDir()
{
    const QString p = dir_.path();
    rt::seams().appPath = [p] { return p; };
}

ProgramDir::~ProgramDir()
{
    rt::seams().appPath = nullptr;
    // dir_ is removed only after this body has run, so the process first leaves a directory that
    // may be about to vanish.
    QDir::setCurrent(QDir::tempPath());
}

ModalCloser::ModalCloser(std::function<void(rt::Form&)> onShown) : onShown_(std::move(onShown))
{
    rt::seams().modalShown = [this](rt::Form& form) {
        // Counted before the callback, so onShown_ already sees its own form in count(). The form
        // is unloaded after the callback returns, so the callback can still read its controls.
        ++count_;
        settle(3);
        if (onShown_)
            onShown_(form);
        form.unload();
    };
}

ModalCloser::~ModalCloser() { rt::seams().modalShown = nullptr; }

QByteArray iconBytes(const QColor& color)
{
    // As Qt's icon writer gives it: one 32-bit frame whose header records its image size.
    icowriter::Dib frame = icowriter::bitmapDib(icowriter::solid(32, 32, color));
    // 32 rows of 32 pixels at 4 bytes give 4096 bytes of colour, and 32 mask rows of 4 bytes give
    // 128, so the field holds 4224.
    frame.sizeImage = quint32(frame.rows.size() + frame.andMask.size());
    return icowriter::iconOf({icowriter::square(32, frame.bytes())});
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write fails like a file that does not open. Either one aborts the whole test
    // process, so no test goes on with a broken fixture.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

void writeIcons(const QString& dir, const QStringList& goodNames, const QStringList& badNames)
{
    const QByteArray good = iconBytes(QColor(0, 0, 255));
    for (const QString& n : goodNames)
        writeFile(dir + "/" + n, good);
    for (const QString& n : badNames)
        writeFile(dir + "/" + n, "this is not an icon\n");
}

// Each round handles what is pending, for about 20 ms at most, and does not wait for events still
// to come. Further rounds pick up what the handlers of earlier ones have posted.
void settle(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
    }
}

bool clockPast(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // Equal is not enough: a change made while the clock still shows the file's own stamp would
    // get that same stamp and look like no change.
    while (rt::stamps::kernelNowNs() <= rt::stamps::changedNs(st))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

bool waitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

void showAndPaint(rt::Form& form)
{
    form.show(rt::Modeless);
    (void)QTest::qWaitForWindowExposed(form.window());
    settle();
}

bool makeSocket(const QString& dir, const QByteArray& name)
{
    sockaddr_un addr{};
    // One byte stays free for the ending zero, which the zeroed addr supplies. With a 108-byte
    // sun_path the longest name is 107 bytes.
    if (name.size() >= qsizetype(sizeof addr.sun_path))
        return false;
    const QString here = QDir::currentPath();
    // The current directory belongs to the whole process, so relative paths used by other threads
    // resolve in `dir` until it is put back. From here on there is no early return that could skip
    // that.
    if (!QDir::setCurrent(dir))
        return false;
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const bool bound = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    // Closing the descriptor leaves the socket's entry in the directory, and that entry is what
    // the tests are after.
    if (s >= 0)
        ::close(s);
    QDir::setCurrent(here);
    return bound;
}

QStringList itemsOf(const rt::ListBox& list)
{
    QStringList items;
    for (int i = 0; i < list.listCount(); ++i)
        items << list.list(i);
    return items;
}

QColor layerPixel(const rt::Canvas& canvas, int x, int y)
{
    const QImage& layer = canvas.layer();
    const qreal dpr = layer.devicePixelRatio();
    // The layer is stored in device pixels: at a ratio of 2, point (10, 5) reads pixel (20, 10),
    // and fractions are cut off. fromRgba keeps the pixel's alpha, which QColor's plain QRgb
    // constructor would drop.
    return QColor::fromRgba(layer.pixel(static_cast<int>(x * dpr), static_cast<int>(y * dpr)));
}

void writeLastDirIni(const QString& programDir, const QString& lastDir)
{
    writeFile(programDir + "/zintar.ini", ("[App]\nLast Dir=" + lastDir + "\n").toUtf8());
}

QString savedLastDir(const QString& programDir, bool* found)
{
    if (found)
        *found = false;
    QFile f(programDir + "/zintar.ini");
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    bool inApp = false;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('[')) {
            // Any other section header turns matching off again, so a "Last Dir" key outside [App]
            // is passed over.
            inApp = line.compare("[App]", Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // The first matching key wins, and only the first "=" splits the line: "Last Dir=/a=b"
        // gives "/a=b". Blanks right after the "=" stay in the value, while those at the line's
        // end went with the trim.
        if (inApp && eq > 0 && line.left(eq).trimmed().compare("Last Dir", Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return line.mid(eq + 1);
        }
    }
    return QString();
}

void waitForFirstPaint(MainForm& form)
{
    (void)QTest::qWaitForWindowExposed(form.window());
    // Gives up after 100 rounds, so a window that does not paint cannot hang the run. The caller
    // has to look at WindowReady if it matters.
    for (int i = 0; i < 100 && !form.WindowReady; ++i)
        settle(1);
    settle();
}

MainForm& startProgram(const StartPlace& place)
{
    APP_Start(place);
    MainForm* form = shownMainWindow();
    if (!form)
        qFatal("APP_Start made no main window");
    waitForFirstPaint(*form);
    return *form;
}

namespace {

// The main window a top-level widget is, or null: a form's widgets belong to its controls,
// and each control knows its form.
MainForm* mainWindowOf(const QWidget* top)
{
    for (const QWidget* child : top->findChildren<QWidget*>())
        if (const rt::Control* control = rt::Control::of(child))
            return dynamic_cast<MainForm*>(control->form());
    return nullptr;
}

// Grows for the life of the process and is not reset, so a test compares the count before and
// after what it does.
int gridLoads = 0;

} // namespace

MainForm* shownMainWindow()
{
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (MainForm* main = mainWindowOf(top))
                return main;
    return nullptr;
}

// Each call adds another hook, so a second call would count every load twice.
void countGridLoads()
{
    rt::addAfterEventsHook([] {
        if (!GRID_Loading())
            return;
        // The window whose grid the engine draws on (its cells are a list for screen
        // readers from then on), shown or not.
        for (const QWidget* top : QApplication::topLevelWidgets()) {
            const MainForm* form = mainWindowOf(top);
            if (!form || !form->IconPicture.itemList())
                continue;
            const rt::ImageArray& cells = form->IconImage;
            // With cells coming up one by one, the first alone is seen once per load: cell 0 up
            // and cell 1 down counts, both up does not. A grid of one cell has no second to look
            // at.
            if (cells[0].visible() && (cells.count() == 1 || !cells[1].visible()))
                ++gridLoads;
            return;
        }
    });
}

int gridLoadCount()
{
    return gridLoads;
}

// Cells fill the first column from the top before the second begins. With 5 rows, cells 0 to 4 are
// in column 0 and cell 5 is the first outside it, so the result is 5.
int gridRows()
{
    int rows = 1;
    while (GRID_RowCol(rows).column == 0)
        ++rows;
    return rows;
}

bool badFileWindowCountsAsUp()
{
    static int probes = 0;
    int windows = 0;
    // The temporary hook refers to the local `windows`, so the earlier hook must be back in place
    // before this function returns.
    const auto previous = rt::seams().modalShown;
    rt::seams().modalShown = [&windows](rt::Form& form) {
        ++windows;
        form.unload();
    };
    // A name of its own every time: a name told already in this visit shows no window anyway.
    BFL_Show(LST_FromArray({QStringLiteral("probe-%1.ico").arg(++probes)}));
    rt::seams().modalShown = previous;
    return windows == 0;
}

namespace {
// Qt takes plain function pointers as handlers, which cannot carry an object, so record() finds
// its recorder here. This is why only one can exist at a time.
AccessibilityEvents* recording = nullptr;
void noRootObject(QObject*) {}
} // namespace

AccessibilityEvents::AccessibilityEvents()
{
    recording = this;
    previousUpdate_ = QAccessible::installUpdateHandler(&AccessibilityEvents::record);
    // The replacement does nothing, so root object notices are swallowed too and do not reach the
    // handler that was there before.
    previousRoot_ = QAccessible::installRootObjectHandler(&noRootObject);
    // Qt delivers events only while its platform says an assistive technology listens.
    if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->setActive(true);
}

// Undoes the constructor: events are turned off first, then the earlier handlers return, and the
// pointer is cleared last, when record() is no longer installed.
AccessibilityEvents::~AccessibilityEvents()
{
    if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->setActive(false);
    QAccessible::installUpdateHandler(previousUpdate_);
    QAccessible::installRootObjectHandler(previousRoot_);
    recording = nullptr;
}

void AccessibilityEvents::record(QAccessibleEvent* event)
{
    if (!recording)
        return;
    // Role and name are read while the event is being raised, since the object may be renamed or
    // gone by the time a test looks. Without a usable interface the entry keeps NoRole and an
    // empty name.
    Event e{event->type(), QAccessible::NoRole, QString()};
    // A destroyed object has no interface worth asking any more.
    if (event->type() != QAccessible::ObjectDestroyed)
        if (QAccessibleInterface* iface = event->accessibleInterface(); iface && iface->isValid()) {
            e.role = iface->role();
            e.name = iface->text(QAccessible::Name);
        }
    recording->events_.push_back(e);
}

QStringList AccessibilityEvents::namesOf(QAccessible::Event type) const
{
    QStringList names;
    for (const Event& e : events_)
        if (e.type == type)
            names << e.name;
    return names;
}

// Padded to two digits, so names sort by number only up to 99: "f100.ico" would come before
// "f11.ico".
QString fileName(int i)
{
    return QString("f%1.ico").arg(i, 2, 10, QChar('0'));
}

QStringList fileNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << fileName(i);
    return names;
}

} // namespace testing_support
