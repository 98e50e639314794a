// The runtime's worker pools: threads started only for tasks that no idle thread can take,
// never more than the pool's size.
#include "platform/threads/Workers.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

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

} // namespace
