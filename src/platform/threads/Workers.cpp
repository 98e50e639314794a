#include "platform/threads/Workers.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdlib>

#include <sched.h>

namespace rt::work {

// ---- Task -----------------------------------------------------------------------------

namespace {
QAbstractEventDispatcher* userInterfaceDispatcher()
{
    return QAbstractEventDispatcher::instance(QCoreApplication::instance() ? QCoreApplication::instance()->thread()
                                                                          : QThread::currentThread());
}
} // namespace

Task::Task() : wake_(userInterfaceDispatcher())
{
}

bool Task::cancel()
{
    std::lock_guard lock(mutex_);
    if (state_ != State::Queued)
        return state_ == State::Cancelled;
    state_ = State::Cancelled;
    return true;
}

bool Task::done() const
{
    std::lock_guard lock(mutex_);
    if (state_ == State::Done)
        return true;
    watched_ = true;
    if (!wake_)
        wake_ = userInterfaceDispatcher();
    return false;
}

bool Task::doneBy(std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock lock(mutex_);
    return ended_.wait_until(lock, deadline, [this] { return state_ == State::Done; });
}

void Task::runOnWorker()
{
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Queued)
            return;
        state_ = State::Running;
    }
    run();
    QAbstractEventDispatcher* wake = nullptr;
    {
        std::lock_guard lock(mutex_);
        state_ = State::Done;
        if (watched_)
            wake = wake_;
    }
    ended_.notify_all();
    if (wake)
        wake->wakeUp();
}

void Task::runHere()
{
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Queued)
            return;
        state_ = State::Running;
    }
    run();
    {
        std::lock_guard lock(mutex_);
        state_ = State::Done;
    }
    ended_.notify_all();
}

// ---- Pool -----------------------------------------------------------------------------

Pool::Pool(int threads) : limit_(std::max(1, threads))
{
}

Pool::~Pool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const auto& task : queue_)
            task->cancel();
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void Pool::submit(std::shared_ptr<Task> task, bool first)
{
    {
        std::lock_guard lock(mutex_);
        if (first)
            queue_.push_front(std::move(task));
        else
            queue_.push_back(std::move(task));
        // A thread more only when the sleeping ones are fewer than the tasks waiting.
        if (!stopping_ && queue_.size() > size_t(sleeping_) && int(threads_.size()) < limit_)
            threads_.emplace_back([this] { loop(); });
    }
    wake_.notify_one();
}

void Pool::submit(const std::vector<std::shared_ptr<Task>>& tasks)
{
    if (tasks.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        queue_.insert(queue_.end(), tasks.begin(), tasks.end());
        while (!stopping_ && queue_.size() > size_t(sleeping_) && int(threads_.size()) < limit_)
            threads_.emplace_back([this] { loop(); });
    }
    wake_.notify_all();
}

int Pool::started()
{
    std::lock_guard lock(mutex_);
    return int(threads_.size());
}

void Pool::waitIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

namespace {
// A worker allocates from an arena of its own, which the C library grows 4 KiB at a time as
// the pictures it decodes pile up, asking the kernel each time; grown once at the start in
// a few large steps instead (given back at once, its memory never touched), it holds a
// page of pictures without asking again.
void growOwnArena()
{
#if defined(__GLIBC__)
    constexpr size_t Step = 120 * 1024;  // below the size the C library maps by itself
    void* blocks[8];
    for (void*& b : blocks)
        b = std::malloc(Step);
    for (void* b : blocks)
        std::free(b);
#endif
}
} // namespace

void Pool::loop()
{
    growOwnArena();
    std::unique_lock lock(mutex_);
    for (;;) {
        while (!stopping_ && queue_.empty()) {
            ++sleeping_;
            wake_.wait(lock);
            --sleeping_;
        }
        if (stopping_)
            return;
        std::shared_ptr<Task> task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        task->runOnWorker();
        task.reset();  // a cancelled page's results go with their last owner
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0)
            idle_.notify_all();
    }
}

int coreCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, QThread::idealThreadCount());
}

// Never destroyed: a thread stuck on a stalled server must not hold up the end.
Pool& picturePool()
{
    static Pool* pool = new Pool(coreCount());
    return *pool;
}

Pool& slowVolumePool()
{
    static Pool* pool = new Pool(std::max(SlowVolumeReads, coreCount()));
    return *pool;
}

Pool& callPool()
{
    static Pool* pool = new Pool(2);
    return *pool;
}

// ---- spare threads --------------------------------------------------------------------

namespace {
// Enough for every question a user could leave unanswered in a run; past it, tasks wait.
constexpr int MaxSpareThreads = 256;

struct Spares {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Task>> queue;
    int idle = 0, threads = 0;

    void loop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            wake.wait(lock, [this] { return !queue.empty(); });
            --idle;
            std::shared_ptr<Task> task = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            task->runOnWorker();
            task.reset();
            lock.lock();
        }
    }
};

// Never destroyed, as the pools are not.
Spares& spares()
{
    static Spares* s = new Spares;
    return *s;
}
} // namespace

void submitSpare(std::shared_ptr<Task> task)
{
    Spares& s = spares();
    std::lock_guard lock(s.mutex);
    s.queue.push_back(std::move(task));
    // Every free thread takes one task: more tasks than free threads need another thread.
    if (static_cast<int>(s.queue.size()) > s.idle && s.threads < MaxSpareThreads) {
        ++s.threads;
        std::thread([&s] { s.loop(); }).detach();
    } else {
        s.wake.notify_one();
    }
}

// ---- waiting --------------------------------------------------------------------------

namespace {
int waitDepth = 0;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> afterWaiting;

// Posted to run from the event loop; one that comes due inside a wait (a wait that began
// after it was posted) goes back in line and runs after that wait, in its order.
void post(QObject* context, std::function<void()> fn)
{
    QTimer::singleShot(0, context, [context = QPointer<QObject>(context), fn = std::move(fn)]() mutable {
        if (waitDepth > 0)
            afterWaiting.emplace_back(context, std::move(fn));
        else
            fn();
    });
}

void releaseAfterWaiting()
{
    auto pending = std::move(afterWaiting);
    afterWaiting.clear();
    for (auto& [context, fn] : pending)
        if (context)
            post(context.data(), std::move(fn));
}
} // namespace

bool waiting() { return waitDepth > 0; }

void whenDoneWaiting(QObject* context, std::function<void()> fn)
{
    if (waitDepth == 0) {
        post(context, std::move(fn));
        return;
    }
    afterWaiting.emplace_back(context, std::move(fn));
}

void wait(const Task& task, std::chrono::microseconds spin)
{
    // A picture is usually ready within microseconds: look again for a moment before
    // sleeping in the event loop, whose wake-up costs more than that.
    const auto spinUntil = std::chrono::steady_clock::now() + spin;
    while (!task.done() && std::chrono::steady_clock::now() < spinUntil)
        std::this_thread::yield();
    if (task.done())
        return;
    ++waitDepth;
    while (!task.done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (--waitDepth == 0)
        releaseAfterWaiting();
}

bool waitFor(const Task& task, std::chrono::milliseconds bound, std::chrono::microseconds spin)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto deadline = start + bound;
    const auto spinUntil = std::min(deadline, start + spin);
    while (!task.done() && Clock::now() < spinUntil)
        std::this_thread::yield();
    if (task.done() || Clock::now() >= deadline)
        return task.done();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return task.doneBy(deadline);
    ++waitDepth;
    // Wakes the event loop at the deadline should nothing else come; a timer that fired a
    // little early is set again for what is left.
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    deadlineTimer.setTimerType(Qt::PreciseTimer);
    while (!task.done() && Clock::now() < deadline) {
        if (!deadlineTimer.isActive())
            deadlineTimer.start(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    if (--waitDepth == 0)
        releaseAfterWaiting();
    return task.done();
}

} // namespace rt::work
