/*
 * Remembers which file system questions were given up before they ended, so that others can tell
 * that a path is not answering. finish() and giveUp() settle under one mutex which of them came
 * first, and only a question given up first enters the registry. AnswerWatch polls that registry
 * from a timer and calls its function once the path is clear.
 */
#include "platform/files/BoundedCalls.h"

#include "platform/base/Seams.h"

#include <QTimer>

#include <algorithm>
#include <mutex>
#include <vector>

namespace rt::fs {

namespace detail {
// Both flags are read and written under registryMutex.
struct Question {
    QString path;
    std::function<void(const QString&)> before;  // the seam, copied when asked
    bool finished = false, leftUnanswered = false;
};
} // namespace detail

namespace {

// The paths of the questions left unanswered, each once per question; any thread.
std::mutex registryMutex;
std::vector<QString> unansweredPaths;

bool covers(const QString& above, const QString& path)
{
    if (path == above)
        return true;
    if (!path.startsWith(above))
        return false;
    // "/mnt/a" covers "/mnt/a/b" but not "/mnt/ab", where the character after the prefix is "b".
    // The path is longer than the prefix here, so that character exists.
    return above.endsWith(u'/') || path.at(above.size()) == u'/';
}

} // namespace

bool unanswered(const QString& path)
{
    std::lock_guard lock(registryMutex);
    return std::any_of(unansweredPaths.begin(), unansweredPaths.end(), [&](const QString& p) { return covers(p, path); });
}

AnswerWatch::AnswerWatch() : look_(std::make_unique<QTimer>())
{
    // Questions end on their own threads; a look now and then is all the waiting costs.
    look_->setInterval(LookMs);
    QObject::connect(look_.get(), &QTimer::timeout, [this] {
        if (unanswered(path_)) {
            // Puts the usual interval back after a first look that was started with 0.
            look_->setInterval(LookMs);
            return;
        }
        look_->stop();
        // Taken out, with the timer already stopped, before it is called: the function may itself
        // call await() again.
        const std::function<void()> fn = std::move(fn_);
        fn_ = nullptr;
        if (fn)
            fn();
    });
}

AnswerWatch::~AnswerWatch() = default;

void AnswerWatch::await(const QString& path, std::function<void()> fn, bool lookNow)
{
    path_ = path;
    fn_ = std::move(fn);
    // Even with `lookNow` the first look comes from the event loop, not from within this call. A
    // new call replaces the path and function awaited before.
    look_->start(lookNow ? 0 : LookMs);
}

void AnswerWatch::cancel()
{
    look_->stop();
    fn_ = nullptr;
}

bool AnswerWatch::awaiting() const { return look_->isActive(); }

namespace detail {

std::shared_ptr<Question> ask(const QString& path)
{
    auto q = std::make_shared<Question>();
    q->path = path;
    q->before = seams().beforeFileSystemCall;
    return q;
}

void before(const Question& q)
{
    if (q.before)
        q.before(q.path);
}

void finish(Question& q)
{
    std::lock_guard lock(registryMutex);
    q.finished = true;
    if (!q.leftUnanswered)
        return;
    // Removes one entry only: a path given up twice stays unanswered until both questions have
    // finished.
    const auto it = std::find(unansweredPaths.begin(), unansweredPaths.end(), q.path);
    if (it != unansweredPaths.end())
        unansweredPaths.erase(it);
}

bool giveUp(Question& q)
{
    std::lock_guard lock(registryMutex);
    // The answer came just before the waiting ended; false tells the caller that nothing was left
    // unanswered.
    if (q.finished)
        return false;
    q.leftUnanswered = true;
    unansweredPaths.push_back(q.path);
    return true;
}

} // namespace detail
} // namespace rt::fs
