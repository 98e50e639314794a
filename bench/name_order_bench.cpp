// Ordering a large directory's names for the file list, as a page of it is first shown:
// the names the list keeps (not hidden, not a directory, matching "*.ico") picked, their
// sort keys made and the first 8192 of them sorted; the rest is sorted on a worker.
#include "platform/files/DirectoryReader.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

namespace {

// `count` names like a camera's or an icon set's: numbered, with some mixed case, a few not
// ASCII, and one in ten of another type.
std::shared_ptr<const rt::DirListing> listingOf(std::size_t count, bool numbered)
{
    auto l = std::make_shared<rt::DirListing>();
    std::mt19937 random(7);
    char name[64];
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned n = numbered ? unsigned(i) : unsigned(random());
        int size = 0;
        if (i % 10 == 9)
            size = std::snprintf(name, sizeof name, "notes%08x.txt", n);
        else if (i % 97 == 0)
            size = std::snprintf(name, sizeof name, "\xc3\x89t\xc3\xa9 %u.ico", n);
        else
            size = std::snprintf(name, sizeof name, i % 3 ? "icon%06u.ico" : "Icon%06u.ICO", n);
        rt::DirEntry e;
        e.offset = std::uint32_t(l->names.size());
        e.size = std::uint16_t(size);
        e.isRegular = true;
        l->names.append(name, std::size_t(size));
        l->entries.push_back(e);
    }
    return l;
}

void orderFiles(benchmark::State& state, bool numbered)
{
    const auto listing = listingOf(std::size_t(state.range(0)), numbered);
    const rt::NamePattern pattern(QStringLiteral("*.ico"));
    for (auto _ : state) {
        const rt::DirListing& l = *listing;
        rt::OrderedNames names(listing, [&](const rt::DirEntry& e) {
            const std::string_view name = l.bytesOf(e);
            return !e.isDir && !rt::isHiddenName(name) && pattern.matches(name);
        }, 8192);
        benchmark::DoNotOptimize(names.size());
    }
}

void BM_OrderNumberedNames(benchmark::State& state) { orderFiles(state, true); }
void BM_OrderRandomNames(benchmark::State& state) { orderFiles(state, false); }
BENCHMARK(BM_OrderNumberedNames)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderRandomNames)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
