#include "platform/forms/FramePacer.h"

#include "platform/base/Seams.h"
#include "platform/forms/Canvas.h"
#include "platform/forms/Events.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <limits>

namespace rt {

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

} // namespace

// Holds back the window's update requests (each one paints what changed and pushes the
// window to the screen) so that at most one goes through a frame; the one held back goes
// at the frame's end, from the events after a cell or from a timer while a read is awaited.
class FramePacer::Filter : public QObject {
public:
    explicit Filter(QWidget* window) : window_(window)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { deliverIfDue(); });
        if (window_)
            window_->installEventFilter(this);
    }
    ~Filter() override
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


FramePacer::FramePacer(Canvas& surface)
{
    QWidget* w = surface.surfaceWidget();
    filter_ = std::make_unique<Filter>(w ? w->window() : nullptr);
    hook_ = addAfterEventsHook([f = filter_.get()] { f->deliverIfDue(); });
}

FramePacer::~FramePacer()
{
    removeAfterEventsHook(hook_);
}

} // namespace rt
