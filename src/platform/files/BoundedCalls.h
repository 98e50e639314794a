#pragma once
#include "platform/threads/Workers.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QTimer;

// Questions to the file system that a volume may never answer (a network or FUSE file
// system whose server stalled): asked on a spare thread while the windows repaint, and
// waited for no longer than a bound. A question left unanswered marks its path: until it
// returns, any question about that path or below it is answered "no answer" at once, so a
// stalled volume costs the user one wait, not one per look.
namespace rt::fs {

// How long a look at a directory (its kind, its rights, a change into it) may take.
inline constexpr std::chrono::milliseconds AnswerWait{1000};
// How long a listing may take: a large directory on a slow server takes longer than a look.
inline constexpr std::chrono::milliseconds ListingWait{2000};

// Whether a question about `path` or a directory above it is still unanswered.
bool unanswered(const QString& path);

// Runs a function from the event loop once no question about a path (or above it) is
// unanswered any more: at the next look when none is; looks are 100 ms apart. Awaiting
// another path, cancelling or destroying the watch drops the one awaited before.
class AnswerWatch {
public:
    static constexpr int LookMs = 100;
    // The first look at once, from the event loop, instead of a look's time later.
    static constexpr bool LookNow = true;
    AnswerWatch();
    ~AnswerWatch();
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    void await(const QString& path, std::function<void()> fn, bool lookNow = false);
    void cancel();
    bool awaiting() const;

private:
    std::unique_ptr<QTimer> look_;
    QString path_;
    std::function<void()> fn_;
};

namespace detail {
struct Question;
std::shared_ptr<Question> ask(const QString& path);
void before(const Question& q);
void finish(Question& q);
// At the end of the wait: true when the question is now left unanswered; false when it
// has just been answered (its task is about to be done).
bool giveUp(Question& q);
} // namespace detail

// A question asked now, its answer waited for later: for the start, where what the window
// will ask about is known before the window is built. The question `ask` asks; `answer`
// is its wait (the bound counted from then), and a question waited for in vain marks its
// path as `ask` does.
template <class R>
class AskedAhead {
public:
    template <class F>
    AskedAhead(const QString& path, F fn) : question_(detail::ask(path))
    {
        task_ = std::make_shared<work::detail::CallTask<R>>(std::function<R()>([q = question_, fn = std::move(fn)]() mutable {
            struct Finish {
                detail::Question& q;
                ~Finish() { detail::finish(q); }
            } finish{*q};
            detail::before(*q);
            return fn();
        }));
        work::submitSpare(task_);
    }
    bool done() const { return task_->done(); }
    std::optional<R> answer(std::chrono::milliseconds bound = AnswerWait)
    {
        // A look at a healthy disk answers well within a frame: no events run meanwhile.
        if (!work::waitFor(*task_, bound, std::chrono::milliseconds(20)) && detail::giveUp(*question_))
            return std::nullopt;
        while (!task_->done())
            std::this_thread::yield();
        return task_->take();
    }

private:
    std::shared_ptr<detail::Question> question_;
    std::shared_ptr<work::detail::CallTask<R>> task_;
};

// Asks `fn`, a question to the file system about `path`, on a spare thread and waits at
// most `bound` for its answer (see work::waitFor): the answer, or nullopt when none came in
// time, at once when an earlier question about `path` or above it is still unanswered. `fn`
// owns what it touches (it may outlive the call) and touches no widget.
template <class F>
auto ask(const QString& path, F fn, std::chrono::milliseconds bound = AnswerWait)
    -> std::optional<std::invoke_result_t<F>>
{
    if (unanswered(path))
        return std::nullopt;
    return AskedAhead<std::invoke_result_t<F>>(path, std::move(fn)).answer(bound);
}
} // namespace rt::fs
