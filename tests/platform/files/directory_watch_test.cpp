// The directory watch of the runtime: it tells of names added, of files written and of the
// directory renamed; with no inotify instance to be had it falls back to looking on a
// worker, says so once, and still tells of changes; its reports wait for a wait. Its
// watches are put in place on a worker: a change made before they are is still told, a
// path left before they are leaves no watch behind, and a look at an entry whose volume
// does not answer gives up.
#include "Gate.h"
#include "TestSupport.h"
#include "platform/base/Seams.h"
#include "platform/files/BoundedCalls.h"
#include "platform/files/DirectoryWatch.h"
#include "platform/files/Mounts.h"
#include "platform/threads/Workers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <optional>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace testing_support;

namespace {

// Takes every descriptor the process may open, as a program that leaks them would; gives
// them back when it ends.
class AllDescriptorsTaken {
public:
    AllDescriptorsTaken()
    {
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            fds_.push_back(fd);
        }
    }
    ~AllDescriptorsTaken()
    {
        for (int fd : fds_)
            ::close(fd);
    }
    bool any() const { return !fds_.empty(); }

private:
    std::vector<int> fds_;
};

using testing_support::Gate;

// From now on every question to the file system about `dir` or below it waits at the gate,
// as on a volume whose server stopped (what kind of file system it is was learnt before),
// until the test opens it (also when it fails) and the questions asked meanwhile have ended.
class ServerStopped {
public:
    explicit ServerStopped(const QString& dir)
    {
        EXPECT_TRUE(rt::mounts::onLocalFileSystem(dir));
        rt::seams().beforeFileSystemCall = [g = gate_, dir](const QString& path) {
            if (path == dir || path.startsWith(dir + "/"))
                g->pass();
        };
    }
    ~ServerStopped()
    {
        rt::seams().beforeFileSystemCall = nullptr;
        answer();
        (void)waitUntil([] { return rt::DirectoryWatch::addsUnderWay() == 0; });
    }
    void answer() { gate_->open(); }

private:
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// The reports a watch gives, counted, and the files they tell of as written.
struct Told {
    explicit Told(rt::DirectoryWatch& watch)
    {
        watch.onChange = [this, &watch] {
            ++reports;
            written += watch.takeWrittenFiles();
        };
    }
    int reports = 0;
    QSet<QString> written;
};

// How many watches of the process's inotify instances are on the directory `dir`.
int watchesOn(const QString& dir)
{
    struct stat st {};
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0)
        return -1;
    int count = 0;
    for (const QString& fd : QDir("/proc/self/fdinfo").entryList(QDir::Files)) {
        QFile info("/proc/self/fdinfo/" + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (!line.startsWith("inotify wd:"))
                continue;
            const qsizetype at = line.indexOf(" ino:");
            bool ok = false;
            const qulonglong ino = line.mid(at + 5, line.indexOf(' ', at + 5) - at - 5).toULongLong(&ok, 16);
            if (at >= 0 && ok && ino == st.st_ino)
                ++count;
        }
    }
    return count;
}

} // namespace

TEST(DirectoryWatch, TellsOfNamesFilesWrittenAndTheDirectoryRenamedInItsParent)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir("d"));
    const QString d = root.path() + "/d";
    rt::DirectoryWatch watch([] { return false; });
    int reports = 0;
    QSet<QString> written;
    QString movedTo;
    bool moved = false;
    watch.onChange = [&] {
        ++reports;
        written += watch.takeWrittenFiles();
        moved = moved || watch.directoryMoved();
        if (!watch.movedTo().isEmpty())
            movedTo = watch.movedTo();
    };
    watch.setPath(d);
    ASSERT_EQ(watch.mode(), rt::DirectoryWatch::Mode::Events);
    // The kernel tells which file was written once the watches are in place.
    ASSERT_TRUE(waitUntil([&] { return !watch.adding(); }));
    writeFile(d + "/a.ico", "x");
    ASSERT_TRUE(waitUntil([&] { return reports >= 1 && !watch.pending(); }));
    EXPECT_TRUE(written.contains("a.ico"));
    EXPECT_TRUE(watch.seenWritten("a.ico"));
    EXPECT_FALSE(moved);
    ASSERT_TRUE(QDir().rename(d, root.path() + "/e"));
    ASSERT_TRUE(waitUntil([&] { return moved && !watch.pending(); }));
    EXPECT_EQ(movedTo, root.path() + "/e");
    EXPECT_TRUE(watch.notice().isEmpty());
}

TEST(DirectoryWatch, NoInotifyInstanceLeftFallsBackToLookingOnAWorkerAndSaysSoOnce)
{
    QTemporaryDir root;
    const QString d = root.path();
    rt::DirectoryWatch watch([] { return false; });
    int reports = 0, notices = 0;
    watch.onChange = [&] { ++reports; };
    watch.onNotice = [&](const QString&) { ++notices; };
    {
        AllDescriptorsTaken taken;
        ASSERT_TRUE(taken.any());
        watch.setPath(d);
    }
    EXPECT_EQ(watch.mode(), rt::DirectoryWatch::Mode::Polling);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(watch.notice().contains("looked at every 2 seconds"));
    // The first look learns the directory as it is; a change after it is told.
    QTest::qWait(300);
    ASSERT_TRUE(QDir(d).mkdir("new"));
    ASSERT_TRUE(waitUntil([&] { return reports >= 1; }));
    // A directory of its own later keeps polling, and says nothing more.
    QTemporaryDir other;
    watch.setPath(other.path());
    EXPECT_EQ(watch.mode(), rt::DirectoryWatch::Mode::Polling);
    EXPECT_EQ(notices, 1);
}

TEST(DirectoryWatch, AReportDueDuringAWaitIsGivenAfterIt)
{
    QTemporaryDir root;
    rt::DirectoryWatch watch([] { return false; });
    int reports = 0, reportsInside = 0;
    bool inside = false;
    watch.onChange = [&] {
        ++reports;
        if (inside)
            ++reportsInside;
    };
    watch.setPath(root.path());
    writeFile(root.path() + "/a.ico", "x");
    std::atomic<bool> release{false};
    QTimer releaser;
    QObject::connect(&releaser, &QTimer::timeout, [&] {
        if (watch.held())
            release = true;
    });
    releaser.start(10);
    inside = true;
    const auto start = std::chrono::steady_clock::now();
    rt::work::call([&] {
        while (!release && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    inside = false;
    EXPECT_TRUE(release);
    EXPECT_EQ(reportsInside, 0);
    ASSERT_TRUE(waitUntil([&] { return reports == 1; }));
}

TEST(DirectoryWatch, AChangeMadeBeforeTheWatchesAreInPlaceIsTold)
{
    // Whether the report says the directory itself went: a directory made anew may get the
    // inode number of the one removed, and is then only told as changed.
    enum class Moved { No, Yes, Either };
    struct Case {
        const char* what;
        std::function<void(const QString& root, const QString& d)> change;
        Moved moved;
    };
    const std::vector<Case> cases = {
        {"a file added", [](const QString&, const QString& d) { writeFile(d + "/a.ico", "x"); }, Moved::No},
        {"a name removed", [](const QString&, const QString& d) { ASSERT_TRUE(QFile::remove(d + "/old.ico")); },
         Moved::No},
        {"the directory renamed",
         [](const QString& root, const QString& d) { ASSERT_TRUE(QDir().rename(d, root + "/e")); }, Moved::Yes},
        {"the directory made anew",
         [](const QString&, const QString& d) {
             ASSERT_TRUE(QDir(d).removeRecursively());
             ASSERT_TRUE(QDir().mkdir(d));
         },
         Moved::Either},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QString d = root.path() + "/d";
        ASSERT_TRUE(QDir().mkdir(d));
        writeFile(d + "/old.ico", "x");
        rt::DirectoryWatch watch([] { return false; });
        int reports = 0;
        bool moved = false;
        watch.onChange = [&] {
            ++reports;
            moved = moved || watch.directoryMoved();
        };
        {
            ServerStopped stopped(d);
            watch.setPath(d);
            EXPECT_TRUE(watch.adding());
            EXPECT_EQ(watch.mode(), rt::DirectoryWatch::Mode::Events);
            c.change(root.path(), d);
        }
        ASSERT_TRUE(waitUntil([&] { return reports >= 1 && !watch.pending(); }));
        if (c.moved != Moved::Either) {
            EXPECT_EQ(moved, c.moved == Moved::Yes);
        }
        // Where the name still leads to a directory, it is the one watched from now on.
        if (QDir(d).exists()) {
            ASSERT_TRUE(waitUntil([&] { return !watch.adding(); }));
            const int before = reports;
            writeFile(d + "/later.ico", "x");
            EXPECT_TRUE(waitUntil([&] { return reports > before && !watch.pending(); }));
        }
    }
}

TEST(DirectoryWatch, WatchesPutInPlaceOnAnUnchangedDirectoryTellNothingAndThenTellChanges)
{
    QTemporaryDir root;
    rt::DirectoryWatch watch([] { return false; });
    Told told(watch);
    writeFile(root.path() + "/a.ico", "x");
    {
        ServerStopped stopped(root.path());
        watch.setPath(root.path());
        EXPECT_TRUE(watch.adding());
    }
    ASSERT_TRUE(waitUntil([&] { return !watch.adding(); }));
    QTest::qWait(2 * rt::DirectoryWatch::LatestMs);
    EXPECT_EQ(told.reports, 0);
    EXPECT_FALSE(watch.pending());
    EXPECT_EQ(watchesOn(root.path()), 1);
    writeFile(root.path() + "/a.ico", "y");
    ASSERT_TRUE(waitUntil([&] { return told.reports == 1 && !watch.pending(); }));
    EXPECT_TRUE(told.written.contains("a.ico"));
}

TEST(DirectoryWatch, APathLeftBeforeItsWatchesAreInPlaceLeavesNoWatchBehind)
{
    QTemporaryDir root;
    const QString a = root.path() + "/a", b = root.path() + "/b";
    ASSERT_TRUE(QDir().mkdir(a));
    ASSERT_TRUE(QDir().mkdir(b));
    rt::DirectoryWatch watch([] { return false; });
    int reports = 0;
    watch.onChange = [&] { ++reports; };
    {
        ServerStopped stopped(a);
        watch.setPath(a);
        ASSERT_TRUE(watch.adding());
        watch.setPath(b);
        ASSERT_TRUE(waitUntil([&] { return !watch.adding(); }));
        // Only the one for a is still under way.
        EXPECT_TRUE(waitUntil([] { return rt::DirectoryWatch::addsUnderWay() == 1; }));
    }
    // The watch for a, added late, was taken out again: only b and its parent are watched.
    EXPECT_EQ(rt::DirectoryWatch::addsUnderWay(), 0);
    ASSERT_TRUE(waitUntil([&] { return watchesOn(a) == 0; }));
    EXPECT_EQ(watchesOn(b), 1);
    EXPECT_EQ(watchesOn(root.path()), 1);
    EXPECT_EQ(watch.path(), b);
    writeFile(a + "/x.ico", "x");
    QTest::qWait(2 * rt::DirectoryWatch::LatestMs);
    EXPECT_EQ(reports, 0);
    writeFile(b + "/y.ico", "y");
    ASSERT_TRUE(waitUntil([&] { return reports == 1 && !watch.pending(); }));
}

// Watches begun for a directory about to be entered are the ones it gets when it is: a
// change while they were being put in place is told; watches begun for a directory that is
// not entered after all go.
TEST(DirectoryWatch, WatchesBegunBeforeADirectoryIsEnteredAreTakenOverOrLetGo)
{
    struct Case {
        const char* what;
        QStringList prepared;  // in this order, then the path is set to b
        bool changeDuringAdd;
    };
    const Case cases[] = {
        {"b prepared", {"b"}, true},
        {"a prepared, b entered", {"a"}, false},
        {"a then b prepared", {"a", "b"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QString a = root.path() + "/a", b = root.path() + "/b";
        ASSERT_TRUE(QDir().mkdir(a));
        ASSERT_TRUE(QDir().mkdir(b));
        rt::DirectoryWatch watch([] { return false; });
        int reports = 0;
        watch.onChange = [&] { ++reports; };
        {
            ServerStopped stopped(b);
            for (const QString& name : c.prepared)
                watch.prepare(root.path() + "/" + name);
            if (c.changeDuringAdd)
                writeFile(b + "/early.ico", "x");
            watch.setPath(b);
            EXPECT_TRUE(watch.adding());
        }
        ASSERT_TRUE(waitUntil([&] { return !watch.adding() && rt::DirectoryWatch::addsUnderWay() == 0; }));
        if (c.changeDuringAdd) {
            ASSERT_TRUE(waitUntil([&] { return reports == 1 && !watch.pending(); }));
        }
        ASSERT_TRUE(waitUntil([&] { return watchesOn(a) == 0; }));
        EXPECT_EQ(watchesOn(b), 1);
        EXPECT_EQ(watchesOn(root.path()), 1);
        QTest::qWait(2 * rt::DirectoryWatch::LatestMs);
        const int before = reports;
        EXPECT_EQ(before, c.changeDuringAdd ? 1 : 0);
        writeFile(a + "/x.ico", "x");
        writeFile(b + "/y.ico", "y");
        ASSERT_TRUE(waitUntil([&] { return reports == before + 1 && !watch.pending(); }));
        QTest::qWait(2 * rt::DirectoryWatch::LatestMs);
        EXPECT_EQ(reports, before + 1);
    }
}

TEST(DirectoryWatch, ThePreviousPathsWatchesGoWhenTheNextOnesAreAsked)
{
    QTemporaryDir root;
    const QString a = root.path() + "/a", inner = a + "/inner";
    ASSERT_TRUE(QDir().mkpath(inner));
    rt::DirectoryWatch watch([] { return false; });
    watch.setPath(a);
    ASSERT_TRUE(waitUntil([&] { return !watch.adding(); }));
    EXPECT_EQ(watchesOn(a), 1);
    EXPECT_EQ(watchesOn(root.path()), 1);
    // Into a subdirectory: a is now watched as the parent, once.
    watch.setPath(inner);
    ASSERT_TRUE(waitUntil([&] { return !watch.adding() && watchesOn(root.path()) == 0; }));
    EXPECT_EQ(watchesOn(inner), 1);
    EXPECT_EQ(watchesOn(a), 1);
    int reports = 0;
    bool moved = false;
    QString movedTo;
    watch.onChange = [&] {
        ++reports;
        moved = moved || watch.directoryMoved();
        if (!watch.movedTo().isEmpty())
            movedTo = watch.movedTo();
    };
    ASSERT_TRUE(QDir().rename(inner, a + "/renamed"));
    ASSERT_TRUE(waitUntil([&] { return reports >= 1 && !watch.pending(); }));
    EXPECT_TRUE(moved);
    EXPECT_EQ(movedTo, a + "/renamed");
}

TEST(DirectoryWatch, AnEntryWhoseVolumeDoesNotAnswerIsNeitherThereNorGone)
{
    QTemporaryDir root;
    const QString stalled = root.path() + "/stalled";
    ASSERT_TRUE(QDir().mkdir(stalled));
    writeFile(root.path() + "/here.ico", "x");
    writeFile(stalled + "/v.ico", "x");
    EXPECT_EQ(rt::DirectoryWatch::entryExists(root.path() + "/here.ico"), std::optional(true));
    EXPECT_EQ(rt::DirectoryWatch::entryExists(root.path() + "/gone.ico"), std::optional(false));
    {
        ServerStopped stopped(stalled);
        EXPECT_EQ(rt::DirectoryWatch::entryExists(stalled + "/v.ico"), std::nullopt);
        // Still unanswered: the next look gives up at once.
        EXPECT_TRUE(rt::fs::unanswered(stalled + "/v.ico"));
        EXPECT_EQ(rt::DirectoryWatch::entryExists(stalled + "/v.ico"), std::nullopt);
        // Other volumes answer meanwhile.
        EXPECT_EQ(rt::DirectoryWatch::entryExists(root.path() + "/here.ico"), std::optional(true));
    }
    ASSERT_TRUE(waitUntil([&] { return !rt::fs::unanswered(stalled + "/v.ico"); }));
    EXPECT_EQ(rt::DirectoryWatch::entryExists(stalled + "/v.ico"), std::optional(true));
}

// The kernel's stamps cannot tell a file written just before it was read from one written
// just after; the bytes can. Stamps from the future stand for "the same tick".
TEST(DirectoryWatch, AFileStampedSinceItWasReadIsToldOnlyWhenItsBytesAreNotWhatWasRead)
{
    QTemporaryDir root;
    const QString d = root.path();
    const auto fingerprint = [](const QByteArray& path) -> quint64 {
        QFile f(QFile::decodeName(path));
        return f.open(QIODevice::ReadOnly) ? (quint64(1) << 63) | qHash(f.readAll()) : 0;
    };
    struct Case {
        const char* name;
        bool stampedSince;
        std::optional<QByteArray> read;  // what the page read; nullopt: not known
        bool told;
    };
    const Case cases[] = {
        {"same.ico", true, QByteArray("same"), false},
        {"other.ico", true, QByteArray("what was there before"), true},
        {"unknown.ico", true, std::nullopt, true},
        {"old.ico", false, QByteArray("what was there before"), false},
    };
    for (const Case& k : cases)
        writeFile(d + "/" + k.name, k.name == QByteArray("same.ico") ? "same" : k.name);
    const timespec later{::time(nullptr) + 3600, 0};
    for (const Case& k : cases) {
        if (!k.stampedSince)
            continue;
        const timespec times[2] = {later, later};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(d + "/" + k.name).constData(), times, 0), 0);
    }
    ASSERT_TRUE(clockPast(d + "/old.ico"));
    rt::DirectoryWatch watch([] { return false; });
    watch.fingerprintOf = fingerprint;
    Told told(watch);
    {
        ServerStopped stopped(d);
        watch.setPath(d);
        const rt::DirectoryWatch::Reading reading = watch.startReading();
        EXPECT_FALSE(reading.watched);
        QStringList names;
        QList<quint64> contents;
        for (const Case& k : cases) {
            names << k.name;
            if (!k.read) {
                contents << 0;
                continue;
            }
            QTemporaryDir other;
            writeFile(other.path() + "/f", *k.read);
            contents << fingerprint(QFile::encodeName(other.path() + "/f"));
        }
        watch.readBeforeWatching(reading, names, contents);
    }
    ASSERT_TRUE(waitUntil([&] { return told.reports >= 1 && !watch.pending() && !watch.adding(); }));
    QSet<QString> expected;
    for (const Case& k : cases)
        if (k.told)
            expected << k.name;
    EXPECT_EQ(told.written, expected);
}

TEST(DirectoryWatch, AFileWrittenAfterItWasReadAndBeforeTheWatchesAreInPlaceIsToldAsWritten)
{
    QTemporaryDir root;
    const QString d = root.path();
    writeFile(d + "/a.ico", "a");
    writeFile(d + "/b.ico", "b");
    ASSERT_TRUE(clockPast(d + "/b.ico"));
    rt::DirectoryWatch watch([] { return false; });
    Told told(watch);
    {
        ServerStopped stopped(d);
        watch.setPath(d);
        const rt::DirectoryWatch::Reading reading = watch.startReading();
        EXPECT_FALSE(reading.watched);
        // Both read (by the owner), then one written before the kernel tells.
        writeFile(d + "/a.ico", "A");
        watch.readBeforeWatching(reading, {"a.ico", "b.ico"});
    }
    ASSERT_TRUE(waitUntil([&] { return told.reports >= 1 && !watch.pending() && !watch.adding(); }));
    EXPECT_EQ(told.written, QSet<QString>{"a.ico"});
    // Read once the watches are in place: nothing to look at again.
    const rt::DirectoryWatch::Reading later = watch.startReading();
    EXPECT_TRUE(later.watched);
}
