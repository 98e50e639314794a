#include "platform/PageLoad.h"

#include "platform/Canvas.h"
#include "platform/Picture.h"
#include "platform/Seams.h"
#include "platform/Workers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace rt {

// ---- one picture's read ---------------------------------------------------------------

class PictureTask : public work::Task {
public:
    PictureTask(QString path, int cellSize, qreal dpr)
        : path_(std::move(path)), cellSize_(cellSize), dpr_(dpr), beforeRead_(seams().beforePictureRead)
    {
    }
    const QString& path() const { return path_; }
    // Only once done.
    ico::Decoded take() { return std::move(result_); }

protected:
    void run() override
    {
        if (beforeRead_)
            beforeRead_(path_);
        result_ = ico::readIconFile(path_, cellSize_, dpr_);
    }

private:
    const QString path_;
    const int cellSize_;
    const qreal dpr_;
    const std::function<void(const QString&)> beforeRead_;
    ico::Decoded result_;
};

// ---- pushing the window to the screen once a frame --------------------------------------

namespace {

qint64 frameClock()
{
    if (seams().frameClock)
        return seams().frameClock();
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Holds back the window's update requests (each one paints what changed and pushes the
// window to the screen) so that at most one goes through a frame; the one held back goes
// at the frame's end, from the events after a cell or from a timer while a read is awaited.
class FramePacer : public QObject {
public:
    explicit FramePacer(QWidget* window) : window_(window)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { deliverIfDue(); });
        if (window_)
            window_->installEventFilter(this);
    }
    ~FramePacer() override
    {
        if (window_)
            window_->removeEventFilter(this);
        if (pending_)
            deliver();
    }

    void deliverIfDue()
    {
        if (!pending_)
            return;
        const qint64 left = lastFlush_ + FrameMs - frameClock();
        if (left <= 0)
            deliver();
        else if (!timer_.isActive())
            timer_.start(static_cast<int>(left));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != window_ || e->type() != QEvent::UpdateRequest || delivering_)
            return false;
        const qint64 now = frameClock();
        if (now - lastFlush_ >= FrameMs) {
            lastFlush_ = now;
            pending_ = false;
            return false;
        }
        pending_ = true;
        if (!timer_.isActive())
            timer_.start(static_cast<int>(lastFlush_ + FrameMs - now));
        return true;
    }

private:
    void deliver()
    {
        pending_ = false;
        timer_.stop();
        if (!window_)
            return;
        lastFlush_ = frameClock();
        delivering_ = true;
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window_, &request);
        delivering_ = false;
    }

    QPointer<QWidget> window_;
    QTimer timer_;
    qint64 lastFlush_ = std::numeric_limits<qint64>::min() / 2;
    bool pending_ = false, delivering_ = false;
};

} // namespace

// ---- the page -------------------------------------------------------------------------

struct PageLoad::State {
    std::vector<std::shared_ptr<PictureTask>> tasks;  // in page order; taken ones are null
    size_t next = 0;                                  // the first that may still be there
    std::unique_ptr<FramePacer> pacer;

    std::shared_ptr<PictureTask> take(const QString& path)
    {
        for (size_t i = next; i < tasks.size(); ++i) {
            if (tasks[i] && tasks[i]->path() == path) {
                std::shared_ptr<PictureTask> t = std::move(tasks[i]);
                while (next < tasks.size() && !tasks[next])
                    ++next;
                return t;
            }
        }
        return nullptr;
    }
};

namespace {
std::vector<PageLoad::State*> openPages;  // innermost last
}

PageLoad::PageLoad(Canvas& surface, const std::vector<QString>& files) : state_(std::make_unique<State>())
{
    const qreal dpr = PictureScreenRatio();
    state_->tasks.reserve(files.size());
    work::Pool& pool = work::picturePool();
    for (const QString& f : files) {
        auto task = std::make_shared<PictureTask>(f, PictureCellPixels, dpr);
        state_->tasks.push_back(task);
        pool.submit(std::move(task));
    }
    QWidget* w = surface.surfaceWidget();
    state_->pacer = std::make_unique<FramePacer>(w ? w->window() : nullptr);
    openPages.push_back(state_.get());
}

PageLoad::~PageLoad()
{
    openPages.erase(std::remove(openPages.begin(), openPages.end(), state_.get()), openPages.end());
    for (const auto& task : state_->tasks)
        if (task)
            task->cancel();
}

namespace page {

void eventsProcessed()
{
    for (PageLoad::State* s : openPages)
        s->pacer->deliverIfDue();
}

ico::Decoded decoded(const QString& path)
{
    std::shared_ptr<PictureTask> task;
    for (auto it = openPages.rbegin(); it != openPages.rend() && !task; ++it)
        task = (*it)->take(path);
    if (!task) {
        task = std::make_shared<PictureTask>(path, PictureCellPixels, PictureScreenRatio());
        work::picturePool().submit(task, true);
    }
    work::Wait(*task);
    return task->take();
}

} // namespace page
} // namespace rt
