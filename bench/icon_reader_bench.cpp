// Choosing and decoding the picture of one grid cell: our reader against Qt's own ico image
// plugin, which decodes every frame (QImageReader, jumpToNextImage) before one is picked,
// and against its floor, the system calls alone of reading the file (open, one read, close).
// OursListed reads a file the listing saw as regular, as a page does (open, one read,
// close). At the end the ratios: ours / Qt's plugin, ours / the floor and listed / the
// floor, by input.
#include "ico/IconReader.h"

#include "IcoWriter.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace icowriter;

// ---- inputs, written at start ----------------------------------------------------------

// Frames by side; a side of 256 or more is stored as PNG, the rest as 32-bit bitmaps.
QByteArray icon(const std::vector<int>& sides)
{
    std::vector<Listed> frames;
    for (int s : sides)
        frames.push_back(square(s, s >= 256 ? pngFrame(drawn(s, s)) : bitmapFrame(drawn(s, s))));
    return iconOf(frames);
}

QTemporaryDir* inputDir = nullptr;
std::map<std::string, QString> inputs;

void writeInputs()
{
    inputDir = new QTemporaryDir;
    const std::pair<const char*, std::vector<int>> sets[] = {
        {"multi5", {16, 24, 32, 48, 256}},
        {"multi7", {16, 20, 24, 32, 40, 48, 256}},
        {"single32", {32}},
        {"png256", {256}},
    };
    for (const auto& [name, sides] : sets) {
        const QString path = inputDir->filePath(QString::fromLatin1(name) + ".ico");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(icon(sides)) < 0)
            qFatal("cannot write the benchmark inputs");
        inputs[name] = path;
    }
}

// ---- the two readers ---------------------------------------------------------------------

// What the grid would get from Qt's plugin: every frame decoded, the one that fits chosen by
// the same rule as ours, and placed in the cell.
QImage viaQtPlugin(const QString& path, int px)
{
    QImageReader reader(path, "ico");
    QImage best;
    auto extent = [](const QImage& i) { return std::max(i.width(), i.height()); };
    auto better = [&](const QImage& a, const QImage& b) {
        if (b.isNull())
            return true;
        const int ea = extent(a), eb = extent(b);
        if ((ea == px) != (eb == px))
            return ea == px;
        if (ea == eb)
            return a.depth() > b.depth();
        if ((ea > px) != (eb > px))
            return ea > px;
        return ea > px ? ea < eb : ea > eb;
    };
    do {
        QImage frame;
        if (!reader.read(&frame))
            break;
        if (better(frame, best))
            best = frame;
    } while (reader.jumpToNextImage());
    if (best.isNull())
        return best;
    const int e = extent(best);
    if (e > px)
        best = best.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    else if (e < px)
        best = best.scaled(best.size() * (px / e), Qt::KeepAspectRatio, Qt::FastTransformation);
    QImage cell(px, px, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    QPainter p(&cell);
    p.drawImage((px - best.width()) / 2, (px - best.height()) / 2, best);
    return cell;
}

void Ours(benchmark::State& state, const char* input, int cell, double dpr)
{
    const QByteArray path = QFile::encodeName(inputs.at(input));
    for (auto _ : state) {
        rt::ico::Decoded d = rt::ico::readIconFile(path, cell, dpr);
        if (!d) {
            state.SkipWithError(d.error.toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(d.image.constBits());
    }
}

// The same for a file the directory's listing saw as a regular one, as a page reads it.
void OursListed(benchmark::State& state, const char* input, int cell, double dpr)
{
    const QByteArray path = QFile::encodeName(inputs.at(input));
    for (auto _ : state) {
        rt::ico::Decoded d = rt::ico::readIconFile(path, cell, dpr, true);
        if (!d) {
            state.SkipWithError(d.error.toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(d.image.constBits());
    }
}

void QtPlugin(benchmark::State& state, const char* input, int cell, double dpr)
{
    const QString path = inputs.at(input);
    const int px = int(std::lround(cell * dpr));
    for (auto _ : state) {
        QImage img = viaQtPlugin(path, px);
        if (img.isNull()) {
            state.SkipWithError("Qt's ico plugin read nothing");
            break;
        }
        benchmark::DoNotOptimize(img.constBits());
    }
}

// The floor: what any reader of the whole file pays the kernel.
void SyscallFloor(benchmark::State& state, const char* input, int, double)
{
    const QByteArray native = QFile::encodeName(inputs.at(input));
    const auto buffer = std::make_unique<char[]>(size_t(rt::ico::WholeFileBytes));
    for (auto _ : state) {
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        const ssize_t n = ::read(fd, buffer.get(), size_t(rt::ico::WholeFileBytes));
        ::close(fd);
        if (n <= 0) {
            state.SkipWithError("cannot read the input");
            break;
        }
        benchmark::DoNotOptimize(buffer.get());
    }
}

BENCHMARK_CAPTURE(SyscallFloor, multi5_cell32, "multi5", 32, 1.0);
BENCHMARK_CAPTURE(SyscallFloor, multi7_cell32, "multi7", 32, 1.0);
BENCHMARK_CAPTURE(SyscallFloor, single32_cell32, "single32", 32, 1.0);
BENCHMARK_CAPTURE(SyscallFloor, png256_cell32, "png256", 32, 1.0);
BENCHMARK_CAPTURE(Ours, multi5_cell32, "multi5", 32, 1.0);
BENCHMARK_CAPTURE(QtPlugin, multi5_cell32, "multi5", 32, 1.0);
BENCHMARK_CAPTURE(Ours, multi7_cell32, "multi7", 32, 1.0);
BENCHMARK_CAPTURE(QtPlugin, multi7_cell32, "multi7", 32, 1.0);
BENCHMARK_CAPTURE(Ours, multi5_cell32_dpr2, "multi5", 32, 2.0);
BENCHMARK_CAPTURE(QtPlugin, multi5_cell32_dpr2, "multi5", 32, 2.0);
BENCHMARK_CAPTURE(Ours, single32_cell32, "single32", 32, 1.0);
BENCHMARK_CAPTURE(QtPlugin, single32_cell32, "single32", 32, 1.0);
BENCHMARK_CAPTURE(Ours, png256_cell32, "png256", 32, 1.0);
BENCHMARK_CAPTURE(QtPlugin, png256_cell32, "png256", 32, 1.0);
BENCHMARK_CAPTURE(OursListed, multi5_cell32, "multi5", 32, 1.0);
BENCHMARK_CAPTURE(OursListed, multi7_cell32, "multi7", 32, 1.0);
BENCHMARK_CAPTURE(OursListed, single32_cell32, "single32", 32, 1.0);
BENCHMARK_CAPTURE(OursListed, png256_cell32, "png256", 32, 1.0);

// The console's report, then the ratios of the medians (or of the single runs).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median"))
                continue;
            // "Ours/multi5_cell32": the reader, then the input.
            const std::string& full = r.run_name.function_name;
            const size_t slash = full.find('/');
            if (slash == std::string::npos)
                continue;
            times_[full.substr(slash + 1)][full.substr(0, slash)] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %14s %14s %16s\n", "input", "Qt / ours", "ours / floor", "listed / floor");
        for (const auto& entry : times_) {
            const std::string& input = entry.first;
            const std::map<std::string, double>& t = entry.second;
            auto ratio = [&t](const char* a, const char* b) {
                const auto ia = t.find(a), ib = t.find(b);
                return ia == t.end() || ib == t.end() || ib->second <= 0 ? std::string("-")
                                                                         : std::to_string(ia->second / ib->second);
            };
            std::printf("%-22s %14s %14s %16s\n", input.c_str(), ratio("QtPlugin", "Ours").c_str(),
                        ratio("Ours", "SyscallFloor").c_str(), ratio("OursListed", "SyscallFloor").c_str());
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    writeInputs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    delete inputDir;
    return 0;
}
