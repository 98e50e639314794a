// The volume list read ahead at start-up: the first look at the volumes takes that read,
// waiting for it as for one of its own when it answers late, and falling back to the root
// as any read does when it never comes. The machine is the runtime's seam, but for the
// volumes' roots asked for before the list came, which are this machine's own.
#include "Gate.h"
#include "TestSupport.h"
#include "ScratchDir.h"

#include "platform/base/Seams.h"
#include "platform/files/Drives.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <gtest/gtest.h>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

using testing_support::Gate;

// A machine with one volume more than this one, whose every read is counted and may wait
// at a gate first.
class VolumesAhead : public ::testing::Test {
protected:
    VolumesAhead() : root(volume.path() + "/")
    {
        rt::seams().mountedVolumes = [reads = reads, gate = gate, held = held, root = root] {
            ++*reads;
            if (*held)
                gate->pass();
            return rt::drives::machineVolumes() + QList<rt::MountedVolume>{{root, QStringLiteral("ahead"), true}};
        };
    }
    // A gate still shut at the end keeps its thread until the process ends, as a stalled
    // server would.
    ~VolumesAhead() override { rt::resetSeams(); }

    QStringList texts() const
    {
        QStringList out;
        for (const rt::drives::Volume& v : rt::drives::volumes())
            out << v.text();
        return out;
    }

    QTemporaryDir volume;
    const QString root;
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(VolumesAhead, TheFirstLookTakesTheReadBegunAheadWithoutReadingAgain)
{
    rt::drives::readVolumesAhead();
    rt::drives::readVolumesAhead();  // one read under way is not begun twice
    ASSERT_TRUE(waitUntil([&] { return *reads == 1; }));  // begun before anyone looked
    EXPECT_TRUE(texts().contains(root + " [ahead]"));
    EXPECT_EQ(rt::drives::textOf(volume.path() + "/sub"), root + " [ahead]");
    EXPECT_EQ(rt::drives::rootOf(volume.path()), root);
    EXPECT_EQ(*reads, 1);
    // Once the volumes were read, a read ahead begins nothing.
    rt::drives::readVolumesAhead();
    rt::drives::volumes();
    EXPECT_EQ(*reads, 1);
}

TEST_F(VolumesAhead, AListThatAnswersLateIsWaitedForByTheFirstLook)
{
    *held = true;
    rt::drives::readVolumesAhead();
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 1; }));
    std::thread server([g = gate] {
        std::this_thread::sleep_for(100ms);
        g->open();
    });
    const QStringList shown = texts();
    server.join();
    EXPECT_TRUE(shown.contains(root + " [ahead]")) << shown.join(", ").toStdString();
    EXPECT_EQ(rt::drives::lastDirOn(volume.path()), root);
    EXPECT_EQ(*reads, 1);
}

TEST_F(VolumesAhead, AListThatNeverComesLeavesTheRootAsAReadOfItsOwnDoes)
{
    *held = true;
    rt::drives::readVolumesAhead();
    EXPECT_EQ(texts(), QStringList{"/ [root]"});
    EXPECT_EQ(rt::drives::rootOf(volume.path()), "/");
    // The read still out is not begun again; once it answers, the next read takes the
    // machine's list again.
    rt::drives::readVolumes();
    EXPECT_EQ(*reads, 1);
    gate->open();
    ASSERT_TRUE(waitUntil([&] {
        rt::drives::readVolumes();
        return texts().contains(root + " [ahead]");
    }));
}

} // namespace

namespace {

TEST(VolumeRoots, BeforeTheFirstListHasComeAVolumesRootIsTheOneTheListGives)
{
    ScratchDir tmp;
    const QStringList paths = {"/", "/tmp/x", "/proc/self", "/dev/shm/a", "/sys/kernel", QDir::homePath(),
                               tmp.path(), tmp.path() + "/below"};
    rt::drives::readVolumesAhead();
    QStringList before, after;
    for (const QString& p : paths)
        before << rt::drives::rootOf(p);
    rt::drives::volumes();
    for (const QString& p : paths)
        after << rt::drives::rootOf(p);
    EXPECT_EQ(before, after);
}

} // namespace
