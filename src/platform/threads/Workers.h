#pragma once
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

class QAbstractEventDispatcher;
class QObject;

// Worker threads for the file system's slow calls (reading and decoding icon files, listing
// directories), so that the user-interface thread keeps painting while one is outstanding.
//
// The pool is our own rather than QThreadPool: a job stuck on a stalled server must never
// be waited for when the program ends (QThreadPool joins its threads on destruction), and
// its locks are standard ones, which the thread sanitizer sees.
namespace rt::work {

// One piece of work: it runs once on a worker unless it is cancelled before it starts.
class Task {
public:
    Task();
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // False when the task had started already (it then runs to its end, unseen).
    bool cancel();
    // An answer of false also asks for the user-interface thread's event loop to be woken
    // when the task is done: only a task someone waits for wakes it, not every one.
    bool done() const;
    // Blocks the calling thread (never the user-interface thread's: see waitFor) until the
    // task is done or `deadline` has passed; true when it is done.
    bool doneBy(std::chrono::steady_clock::time_point deadline) const;

    // Called by a worker.
    void runOnWorker();
    // Runs the task on the calling thread unless a worker has taken it already.
    void runHere();

protected:
    virtual void run() = 0;

private:
    enum class State { Queued, Running, Done, Cancelled };
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;  // notified when the task is done
    State state_ = State::Queued;
    mutable bool watched_ = false;    // someone found it not done
    // The user-interface thread's, woken when done if watched; found when first watched
    // for a task made before the application object.
    mutable QAbstractEventDispatcher* wake_;
};

// Up to a fixed number of threads taking tasks in order, each started only when a task is
// queued that no idle one can take. The program's pools live until the process ends;
// nobody joins their threads.
class Pool {
public:
    explicit Pool(int threads);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // `first` puts the task before every queued one (a load that cannot wait for a page).
    void submit(std::shared_ptr<Task> task, bool first = false);
    // Several tasks at once, in order after every queued one, with one wake-up of the
    // threads that sleep.
    void submit(const std::vector<std::shared_ptr<Task>>& tasks);
    // The most threads the pool runs, and how many it has started so far.
    int threads() const { return limit_; }
    int started();
    // Blocks until nothing is queued or running (tests and benchmarks).
    void waitIdle();

private:
    void loop();
    const int limit_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::shared_ptr<Task>> queue_;
    int running_ = 0;
    int sleeping_ = 0;  // threads waiting for a task
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The machine's cores that this process may run on (taskset and cgroups are respected).
int coreCount();

// Reads and decodes pictures: one thread per core.
Pool& picturePool();
// Reads and decodes the pictures of a network or FUSE volume, where a read waits for its
// server far longer than it decodes: as many at a time as a page of such a volume holds
// rows and more, whatever the cores.
inline constexpr int SlowVolumeReads = 32;
Pool& slowVolumePool();
// Lists directories and answers the file system's other slow questions.
Pool& callPool();

// Waits until `task` is done. Meanwhile the windows repaint, and a request to close one is
// handled; nothing else of the program runs: user input is not delivered, and the
// program's timers, its directory watch, resizes and its own notifications wait until the
// task is done and then run in their order (the program's code never runs in the middle
// of a platform call). Whatever the runtime defers goes through whenDoneWaiting. For the first `spin`
// the wait only looks again, without running the event loop: a task that answers within
// it leaves the window's events exactly where they were.
void wait(const Task& task, std::chrono::microseconds spin = std::chrono::microseconds(100));

// Waits as wait does, but no longer than `bound`: true when the task is done by then. Off
// the user-interface thread (or before there is an application) it only sleeps meanwhile.
bool waitFor(const Task& task, std::chrono::milliseconds bound,
             std::chrono::microseconds spin = std::chrono::microseconds(100));

// Runs `task` on a thread that is free, starting a new one when none is: a task that never
// returns (a call stuck on a server that stopped answering) holds up no other. The threads
// are never joined.
void submitSpare(std::shared_ptr<Task> task);

// While any Wait runs.
bool waiting();
// Runs `fn` from the event loop once no Wait runs any more: posted at once when none
// runs, and put back in line when a wait has begun by the time it comes due.
void whenDoneWaiting(QObject* context, std::function<void()> fn);

namespace detail {
template <class R>
class CallTask : public Task {
public:
    explicit CallTask(std::function<R()> fn) : fn_(std::move(fn)) {}
    R take()
    {
        // The error leaves the task: the thread that throws it is the one that frees it,
        // whichever thread lets the task go last.
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
        if constexpr (!std::is_void_v<R>)
            return std::move(*result_);
    }

protected:
    void run() override
    {
        try {
            if constexpr (std::is_void_v<R>)
                fn_();
            else
                result_.emplace(fn_());
        } catch (...) {
            error_ = std::current_exception();
        }
    }

private:
    std::function<R()> fn_;
    std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> result_{};
    std::exception_ptr error_;
};
} // namespace detail

// Runs `fn` on the call pool and returns its result (or throws what it threw), waiting as
// Wait does. `fn` touches no widget.
template <class F>
auto call(F fn) -> std::invoke_result_t<F>
{
    using R = std::invoke_result_t<F>;
    auto task = std::make_shared<detail::CallTask<R>>(std::function<R()>(std::move(fn)));
    callPool().submit(task);
    // A listing or a file-system question on a healthy disk answers well within a frame;
    // only one that takes longer lets the windows repaint (and timers run) meanwhile.
    wait(*task, std::chrono::milliseconds(20));
    return task->take();
}

// Runs `fn` on a spare thread (see submitSpare) and waits for its result at most `bound`, as
// waitFor does: the result, or nullopt when it did not come in time (fn then runs to its
// end unseen and its result is dropped, so it owns all it touches). What fn threw is thrown
// here. `fn` touches no widget.
template <class F>
auto callFor(std::chrono::milliseconds bound, F fn) -> std::optional<std::invoke_result_t<F>>
{
    using R = std::invoke_result_t<F>;
    static_assert(!std::is_void_v<R>, "callFor needs a result to tell an answer from none");
    auto task = std::make_shared<detail::CallTask<R>>(std::function<R()>(std::move(fn)));
    submitSpare(task);
    if (!waitFor(*task, bound, std::chrono::milliseconds(20)))
        return std::nullopt;
    return task->take();
}

} // namespace rt::work
