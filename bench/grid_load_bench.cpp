// GRID_Load of a full page: the design window's 28 cells, and the page of a main window
// of 1920 x 1080 pixels (about 1,000 cells), of mixed icons: single-frame 32 x 32 bitmaps
// and multi-size icons with a 256 px PNG frame. The window is shown on Qt's offscreen
// platform and every cell is put on screen right after its own load, as in the program.
//
// Besides the page loads, two parts of one: the pictures alone (the icon reader over the
// same files) and the window work alone (the same page with one picture already decoded).
#include "app/App.h"
#include "grid/Grid.h"
#include "help/HelpAccess.h"
#include "lists/BadFileList.h"
#include "platform/forms/Events.h"
#include "platform/pictures/Picture.h"
#include "platform/controls/PictureControls.h"
#include "platform/base/Seams.h"
#include "settings/SavedSettings.h"
#include "windows/MAIN/MainForm.h"

#include "IcoWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

using namespace icowriter;

// ---- icon files, written at start -----------------------------------------------------


// ---- the shown main window ------------------------------------------------------------

struct Setup {
    QTemporaryDir dir;       // icons
    QTemporaryDir program;   // the program's own directory, without a settings file
    QTemporaryDir empty;     // where the window opens
    std::unique_ptr<MainForm> form;
    std::vector<IconEntry> files;  // 1,200 icons: single bitmaps and multi-size, mixed

    Setup()
    {
        const QString prog = program.path();
        rt::seams().appPath = [prog] { return prog; };
        rt::seams().msgBox = [](const QString& text, int, const QString&) {
            std::fprintf(stderr, "unexpected message box: %s\n", qPrintable(text));
            std::abort();
            return 0;
        };
        rt::seams().modalShown = [](rt::Form& f) {
            std::fprintf(stderr, "unexpected modal window: %s\n", qPrintable(f.caption()));
            std::abort();
        };
        for (int i = 0; i < 1200; ++i) {
            QByteArray bytes;
            if (i % 2 == 0) {
                bytes = iconOf({square(32, bitmapFrame(drawn(32, i)))});
            } else {
                bytes = iconOf({square(16, bitmapFrame(drawn(16, i))),
                                square(32, bitmapFrame(drawn(32, i))),
                                square(48, bitmapFrame(drawn(48, i))),
                                square(256, pngFrame(drawn(256, i)))});
            }
            const QString path = dir.path() + QString("/icon%1.ico").arg(i, 4, 10, QChar('0'));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                std::abort();
            files.push_back({path, i});
        }
        QDir::setCurrent(empty.path());
        CFG_Init();
        form = std::make_unique<MainForm>();
        APP_InitModules(*form);
        form->show(rt::Modeless);
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The window at `w` x `h` pixels (outer size), its controls placed for it; 0 x 0 is
    // the design size.
    void resize(int w, int h)
    {
        if (w == 0)
            form->setClientSize(7230, 3825);
        else
            form->setOuterSize(w * rt::TwipsPerPixel, h * rt::TwipsPerPixel);
        settle();
    }

    std::vector<IconEntry> page() const
    {
        const GridSize s = GRID_Dimensions();
        const size_t n = std::min(files.size(), static_cast<size_t>(s.rows * s.columns));
        return {files.begin(), files.begin() + static_cast<std::ptrdiff_t>(n)};
    }
};

// Made on first use and destroyed at the end of main, before the application object: the
// window must not outlive it.
std::unique_ptr<Setup> theSetup;

Setup& setup()
{
    if (!theSetup)
        theSetup = std::make_unique<Setup>();
    return *theSetup;
}

// The resident memory of the process now, in MiB.
double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// ---- directories of many files, written on first use -----------------------------------

struct BigDirectories {
    QTemporaryDir root;
    QString icons100k, other100k, pngPage, empty;

    BigDirectories()
    {
        const QByteArray single = iconOf({square(32, bitmapFrame(drawn(32, 7)))});
        icons100k = make("ico100k");
        for (int i = 0; i < 100000; ++i)
            write(icons100k + QString("/icon%1.ico").arg(i, 6, 10, QChar('0')), single);
        other100k = make("other100k");
        for (int i = 0; i < 100000; ++i)
            write(other100k + QString("/file%1.txt").arg(i, 6, 10, QChar('0')), "not an icon\n");
        for (int i = 0; i < 10; ++i)
            write(other100k + QString("/icon%1.ico").arg(i, 2, 10, QChar('0')), single);
        // Icons whose frame for the cell is their PNG: a small bitmap and a 256 px PNG.
        pngPage = make("png1000");
        for (int i = 0; i < 1100; ++i)
            write(pngPage + QString("/icon%1.ico").arg(i, 4, 10, QChar('0')),
                  iconOf({square(16, bitmapFrame(drawn(16, i))), square(256, pngFrame(drawn(256, i)))}));
        empty = make("empty");
    }

    QString make(const QString& name)
    {
        const QString p = root.path() + "/" + name;
        QDir().mkpath(p);
        return p;
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }
};

std::unique_ptr<BigDirectories> theDirectories;

BigDirectories& directories()
{
    if (!theDirectories)
        theDirectories = std::make_unique<BigDirectories>();
    return *theDirectories;
}

void reportPage(benchmark::State& state, size_t cells)
{
    const GridSize s = GRID_Dimensions();
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["rows"] = s.rows;
    state.counters["columns"] = s.columns;
    state.counters["per_cell"] = benchmark::Counter(static_cast<double>(cells),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void pageLoad(benchmark::State& state, int windowW, int windowH)
{
    Setup& s = setup();
    s.resize(windowW, windowH);
    const std::vector<IconEntry> entries = s.page();
    GRID_Load(entries);  // cells created once, as in a run
    for (auto _ : state)
        GRID_Load(entries);
    reportPage(state, entries.size());
}

void BM_GridLoad_DesignWindow(benchmark::State& state) { pageLoad(state, 0, 0); }
void BM_GridLoad_Maximized1920x1080(benchmark::State& state) { pageLoad(state, 1920, 1080); }

// The pictures of the large page alone.
void BM_Pictures_Maximized1920x1080(benchmark::State& state)
{
    Setup& s = setup();
    s.resize(1920, 1080);
    const std::vector<IconEntry> entries = s.page();
    for (auto _ : state)
        for (const IconEntry& e : entries)
            benchmark::DoNotOptimize(rt::LoadPicture(e.FileName));
    reportPage(state, entries.size());
}

// The window work of the large page alone: every cell is placed, pictured (with one
// decoded picture), shown and put on screen with the events after it, as GRID_Load does.
void BM_WindowWork_Maximized1920x1080(benchmark::State& state)
{
    Setup& s = setup();
    s.resize(1920, 1080);
    const std::vector<IconEntry> entries = s.page();
    GRID_Load(entries);
    const rt::Picture picture = rt::LoadPicture(entries[1].FileName);
    for (auto _ : state) {
        GRID_Clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            rt::Image& cell = s.form->IconImage[static_cast<int>(i)];
            const CellPos pos = GRID_CellPos(static_cast<int>(i));
            cell.move(static_cast<int>(pos.left), static_cast<int>(pos.top));
            cell.setPicture(picture);
            cell.setVisible(true);
            rt::DoEvents();
        }
    }
    reportPage(state, entries.size());
}

// A page of about 1,000 icons whose frame for the cell is a 256 px PNG, decoded for every cell.
void BM_GridLoad_PngFrames_Maximized1920x1080(benchmark::State& state)
{
    Setup& s = setup();
    BigDirectories& d = directories();
    s.resize(1920, 1080);
    s.form->FileList.setPath(d.pngPage);
    const PageFiles entries = s.form->IconEntries;
    for (auto _ : state)
        GRID_Load(entries);
    reportPage(state, entries.size());
    state.counters["rss_MiB"] = residentMiB();
}

// A change of directory as the user makes it: the file list reads the directory, the first
// page goes on screen. Each round starts from an empty directory.
void openDirectory(benchmark::State& state, const QString& dir)
{
    Setup& s = setup();
    BigDirectories& d = directories();
    s.resize(1920, 1080);
    for (auto _ : state) {
        state.PauseTiming();
        s.form->FileList.setPath(d.empty);
        state.ResumeTiming();
        s.form->FileList.setPath(dir);
    }
    reportPage(state, s.form->IconEntries.size());
    state.counters["files"] = s.form->FileList.listCount();
    state.counters["rss_MiB"] = residentMiB();
}

void BM_Directory_100kIcons_FirstPage(benchmark::State& state) { openDirectory(state, directories().icons100k); }
void BM_Directory_100kOtherFiles_10Icons(benchmark::State& state) { openDirectory(state, directories().other100k); }

// The next page of the directory of 100,000 icons, as the scroll bar's page step shows it.
void BM_Directory_100kIcons_NextPage(benchmark::State& state)
{
    Setup& s = setup();
    BigDirectories& d = directories();
    s.resize(1920, 1080);
    s.form->FileList.setPath(d.empty);
    s.form->FileList.setPath(d.icons100k);
    const int columns = GRID_Dimensions().columns;
    for (auto _ : state) {
        state.PauseTiming();
        s.form->IconScroll.setValue(0);
        state.ResumeTiming();
        s.form->IconScroll.setValue(columns);
    }
    reportPage(state, s.form->IconEntries.size());
    state.counters["rss_MiB"] = residentMiB();
}

} // namespace

BENCHMARK(BM_GridLoad_DesignWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridLoad_Maximized1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pictures_Maximized1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowWork_Maximized1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridLoad_PngFrames_Maximized1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Directory_100kIcons_FirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Directory_100kIcons_NextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Directory_100kOtherFiles_10Icons)->Unit(benchmark::kMillisecond);

// Google Benchmark's main, with a QApplication on the offscreen platform first.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theSetup.reset();
    theDirectories.reset();
    return 0;
}
