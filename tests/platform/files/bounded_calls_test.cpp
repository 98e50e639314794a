// Waits that end: a task waited for no longer than its bound, calls on spare threads that
// a stuck one cannot hold up, and questions to the file system that mark a path as not
// answering until they return; the look at a directory begun ahead, at start-up.
#include "Gate.h"
#include "TestSupport.h"

#include "platform/base/Seams.h"
#include "platform/files/BoundedCalls.h"
#include "platform/files/Directories.h"
#include "platform/files/Mounts.h"
#include "platform/threads/Workers.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <gtest/gtest.h>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

using testing_support::Gate;

// A gate still shut at the end keeps its threads until the process ends, as a stalled
// server would: let go now, they would finish while the application object goes away.
class BoundedCalls : public ::testing::Test {
protected:
    ~BoundedCalls() override { rt::resetSeams(); }
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(BoundedCalls, AWaitForATaskThatNeverEndsReturnsAtItsBoundWithTheWindowsRunning)
{
    // Timers at 0 keep coming all along (as repaints do); each bound still ends the wait.
    int ticks = 0;
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [&] { ++ticks; });
    busy.start(0);
    for (auto bound : {0ms, 1ms, 30ms, 250ms}) {
        SCOPED_TRACE(bound.count());
        const std::optional<int> r = rt::work::callFor(bound, [g = gate] {
            g->pass();
            return 1;
        });
        EXPECT_FALSE(r.has_value());
    }
    EXPECT_GT(ticks, 0) << "the event loop did not run during the waits";
    // Without other events the wait ends at its bound as well, though nothing else wakes it
    // then (a wait that missed its bound would never return here).
    busy.stop();
    EXPECT_FALSE(rt::work::callFor(300ms, [g = gate] {
        g->pass();
        return 1;
    }));
    EXPECT_TRUE(waitUntil([&] { return gate->waiting() == 5; }));
}

TEST_F(BoundedCalls, ACallThatAnswersInTimeGivesItsResultOrItsError)
{
    EXPECT_EQ(rt::work::callFor(5000ms, [] { return 42; }), 42);
    EXPECT_THROW(rt::work::callFor(5000ms, []() -> int { throw std::runtime_error("no"); }), std::runtime_error);
}

TEST_F(BoundedCalls, CallsStuckOnSpareThreadsHoldUpNoOther)
{
    for (int i = 0; i < 20; ++i)
        (void)rt::work::callFor(0ms, [g = gate] {
            g->pass();
            return 0;
        });
    EXPECT_TRUE(waitUntil([&] { return gate->waiting() == 20; }));
    EXPECT_EQ(rt::work::callFor(5000ms, [] { return 7; }), 7) << "a free call waited behind the stuck ones";
}

TEST_F(BoundedCalls, AQuestionLeftUnansweredMarksItsPathAndBelowUntilItReturns)
{
    std::atomic<int> asked{0};
    rt::seams().beforeFileSystemCall = [g = gate, &asked](const QString& path) {
        ++asked;
        if (path.startsWith(QStringLiteral("/stalled")))
            g->pass();
    };
    EXPECT_EQ(rt::fs::ask(QStringLiteral("/healthy"), [] { return 1; }), 1);
    EXPECT_FALSE(rt::fs::unanswered(QStringLiteral("/healthy")));

    EXPECT_FALSE(rt::fs::ask(QStringLiteral("/stalled/dir"), [] { return 1; }, 100ms));
    EXPECT_EQ(asked, 2);
    for (const char* path : {"/stalled/dir", "/stalled/dir/", "/stalled/dir/below", "/stalled/dir/below/deeper"})
        EXPECT_TRUE(rt::fs::unanswered(QString::fromLatin1(path))) << path;
    for (const char* path : {"/stalled", "/stalled/directory", "/stalled/di", "/healthy", "/"})
        EXPECT_FALSE(rt::fs::unanswered(QString::fromLatin1(path))) << path;
    // A question below it is not asked again: it gets no answer at once.
    EXPECT_FALSE(rt::fs::ask(QStringLiteral("/stalled/dir/below"), [] { return 1; }, 3600000ms));
    EXPECT_EQ(asked, 2);
    // Elsewhere the questions go on.
    EXPECT_EQ(rt::fs::ask(QStringLiteral("/healthy/too"), [] { return 2; }), 2);

    // Once the server answers, the path is asked about again.
    bool told = false;
    rt::fs::AnswerWatch watch;
    watch.await(QStringLiteral("/stalled/dir/below"), [&] { told = true; });
    QTest::qWait(3 * rt::fs::AnswerWatch::LookMs);
    EXPECT_FALSE(told);
    gate->open();
    EXPECT_TRUE(waitUntil([&] { return told; }));
    EXPECT_FALSE(rt::fs::unanswered(QStringLiteral("/stalled/dir")));
    EXPECT_EQ(rt::fs::ask(QStringLiteral("/stalled/dir"), [] { return 3; }), 3);
}

TEST_F(BoundedCalls, AWatchCancelledOrGoneCallsNothing)
{
    rt::seams().beforeFileSystemCall = [g = gate](const QString&) { g->pass(); };
    EXPECT_FALSE(rt::fs::ask(QStringLiteral("/stalled"), [] { return 1; }, 50ms));
    int calls = 0;
    rt::fs::AnswerWatch cancelled;
    cancelled.await(QStringLiteral("/stalled"), [&] { ++calls; });
    cancelled.cancel();
    EXPECT_FALSE(cancelled.awaiting());
    {
        rt::fs::AnswerWatch gone;
        gone.await(QStringLiteral("/stalled"), [&] { ++calls; });
    }
    gate->open();
    QTest::qWait(4 * rt::fs::AnswerWatch::LookMs);
    EXPECT_EQ(calls, 0);
}

} // namespace

namespace {

TEST_F(BoundedCalls, AWatchThatLooksNowRunsAtTheNextTurnOfTheEventLoopAndLooksOnWhileAsked)
{
    // Nothing unanswered: the first look is the next turn of the event loop, no look's time.
    int calls = 0;
    rt::fs::AnswerWatch now;
    now.await(QStringLiteral("/anywhere"), [&] { ++calls; }, rt::fs::AnswerWatch::LookNow);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(now.awaiting());

    // A path still unanswered: it waits on and runs once the answer came.
    rt::seams().beforeFileSystemCall = [g = gate](const QString&) { g->pass(); };
    EXPECT_FALSE(rt::fs::ask(QStringLiteral("/stalled"), [] { return 1; }, 50ms));
    rt::fs::AnswerWatch later;
    later.await(QStringLiteral("/stalled"), [&] { ++calls; }, rt::fs::AnswerWatch::LookNow);
    QTest::qWait(3 * rt::fs::AnswerWatch::LookMs);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(later.awaiting());
    gate->open();
    EXPECT_TRUE(waitUntil([&] { return calls == 2; }));
}

TEST(NamedMounts, TellByThePathAsNamedWithoutAskingAnyFileSystem)
{
    // /proc is no disk of this machine's; the tests' temporary directory is.
    EXPECT_FALSE(rt::mounts::namedOnLocalFileSystem(QStringLiteral("/proc/self")));
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(rt::mounts::namedOnLocalFileSystem(dir.path()), rt::mounts::onLocalFileSystem(dir.path()));
    // A name that is not absolute names no mount: taken as local, as the current directory.
    EXPECT_TRUE(rt::mounts::namedOnLocalFileSystem(QStringLiteral("relative/dir")));
}

// Whether a directory is local resolves its links, a question to its file system; a path
// named under a volume that may be slow is not asked about at all (a link there to a local
// directory, /proc/self/cwd here, is then taken as on that volume).
TEST(NamedMounts, APathNamedUnderAVolumeThatMayBeSlowIsNotAskedAbout)
{
    QStringList asked;
    rt::seams().beforeFileSystemCall = [&asked](const QString& path) { asked << path; };
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QString path;
        bool local;
        bool asks;
    } cases[] = {
        {dir.path(), true, true},
        {QStringLiteral("/proc/self/cwd"), false, false},
        {QStringLiteral("/proc/self/task"), false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path.toStdString());
        asked.clear();
        EXPECT_EQ(rt::mounts::onLocalFileSystem(k.path), k.local);
        EXPECT_EQ(asked.contains(k.path), k.asks);
    }
    rt::seams().beforeFileSystemCall = nullptr;
}

} // namespace

namespace {

// /proc is not one of this machine's disks: its directories are looked at as a network
// volume's are.
TEST_F(BoundedCalls, ALookBegunAheadAnswersTheFirstLookAtItsDirectoryWhenItFoundItUsable)
{
    std::atomic<int> asked{0};
    rt::seams().beforeFileSystemCall = [&asked](const QString&) { ++asked; };
    const QString dir = QStringLiteral("/proc/self/task");
    rt::lookAtDirectoryAhead(dir);
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }));  // asked before anyone looked
    EXPECT_EQ(rt::directoryState(dir), rt::DirState::Usable);
    EXPECT_EQ(asked, 1);

    // Another answer is not taken: the directory is looked at again.
    const QString missing = QStringLiteral("/proc/self/no such directory");
    rt::lookAtDirectoryAhead(missing);
    ASSERT_TRUE(waitUntil([&] { return asked == 2; }));
    EXPECT_EQ(rt::directoryState(missing), rt::DirState::Missing);
    EXPECT_EQ(asked, 3);

    // A look begun for another directory answers none but its own.
    rt::lookAtDirectoryAhead(QStringLiteral("/proc/self/fd"));
    ASSERT_TRUE(waitUntil([&] { return asked == 4; }));
    EXPECT_EQ(rt::directoryState(QStringLiteral("/proc/self/fdinfo")), rt::DirState::Usable);
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(rt::directoryState(QStringLiteral("/proc/self/fd")), rt::DirState::Usable);
    EXPECT_EQ(asked, 5);
}

TEST_F(BoundedCalls, ALookBegunAheadThatNeverAnswersIsWaitedForOnceLikeAnyOther)
{
    rt::seams().beforeFileSystemCall = [g = gate](const QString&) { g->pass(); };
    const QString dir = QStringLiteral("/proc/self/net");
    rt::lookAtDirectoryAhead(dir);
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 1; }));
    EXPECT_EQ(rt::directoryState(dir), rt::DirState::NotAnswering);
    EXPECT_TRUE(rt::fs::unanswered(dir));
    // Asked again: no answer at once, and no second question.
    EXPECT_EQ(rt::directoryState(dir), rt::DirState::NotAnswering);
    EXPECT_EQ(gate->waiting(), 1);
    gate->open();
    EXPECT_TRUE(waitUntil([&] { return !rt::fs::unanswered(dir); }));
}

} // namespace
