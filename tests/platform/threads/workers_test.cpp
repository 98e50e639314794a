// The runtime's worker pools: threads started only for tasks that no idle thread can take,
// never more than the pool's size; and a task waited for off the user-interface thread.
#include "platform/threads/Workers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

class FnTask : public rt::work::Task {
public:
    explicit FnTask(std::function<void()> fn) : fn_(std::move(fn)) {}

protected:
    void run() override { fn_(); }

private:
    std::function<void()> fn_;
};

TEST(WorkerPool, StartsAThreadOnlyForATaskNoIdleThreadCanTake)
{
    rt::work::Pool pool(3);
    EXPECT_EQ(pool.threads(), 3);
    EXPECT_EQ(pool.started(), 0);

    // One task at a time: the thread that did the first does them all.
    std::atomic<int> ran = 0;
    for (int i = 0; i < 5; ++i) {
        pool.submit(std::make_shared<FnTask>([&] { ++ran; }));
        pool.waitIdle();
    }
    EXPECT_EQ(ran, 5);
    EXPECT_EQ(pool.started(), 1);

    // Tasks that hold their threads: more start, up to the pool's size and no further.
    std::mutex m;
    std::condition_variable cv;
    int inside = 0;
    bool open = false;
    for (int i = 0; i < 7; ++i)
        pool.submit(std::make_shared<FnTask>([&] {
            std::unique_lock lock(m);
            ++inside;
            cv.notify_all();
            cv.wait(lock, [&] { return open; });
        }));
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return inside == 3; });
        EXPECT_EQ(pool.started(), 3);
        open = true;
        cv.notify_all();
    }
    pool.waitIdle();
    EXPECT_EQ(inside, 7);
    EXPECT_EQ(pool.started(), 3);
}


// A wait off the user-interface thread with a deadline: it returns as the task ends, and
// at the deadline for one that has not.
TEST(WorkerTask, IsWaitedForUntilItEndsOrTheDeadlinePasses)
{
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    auto held = std::make_shared<FnTask>([&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return open; });
    });
    rt::work::submitSpare(held);
    EXPECT_FALSE(held->doneBy(std::chrono::steady_clock::now() + std::chrono::milliseconds(30)));
    EXPECT_FALSE(held->done());

    // Let go from another thread while the wait is under way: the wait sees it end.
    std::thread opener([&] {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    });
    EXPECT_TRUE(held->doneBy(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    EXPECT_TRUE(held->done());
    opener.join();

    // One done already answers at once; so does one run on the waiting thread itself.
    EXPECT_TRUE(held->doneBy(std::chrono::steady_clock::now()));
    auto here = std::make_shared<FnTask>([] {});
    here->runHere();
    EXPECT_TRUE(here->doneBy(std::chrono::steady_clock::now()));
}

} // namespace
