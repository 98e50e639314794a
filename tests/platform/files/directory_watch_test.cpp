// The directory watch of the runtime: it tells of names added, of files written and of the
// directory renamed; with no inotify instance to be had it falls back to looking on a
// worker, says so once, and still tells of changes; its reports wait for a wait.
#include "TestSupport.h"
#include "platform/files/DirectoryWatch.h"
#include "platform/threads/Workers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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
