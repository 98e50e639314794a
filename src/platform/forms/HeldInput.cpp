#include "platform/forms/HeldInput.h"

#include "platform/forms/Form.h"
#include "platform/forms/FormWidget.h"
#include "platform/threads/Workers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <deque>

namespace rt {

namespace {

// One key, button or wheel turn as the window system gave it, positions in its pixels.
struct Kept {
    QPointer<QWindow> window;
    QEvent::Type type = QEvent::None;
    ulong timestamp = 0;
    Qt::KeyboardModifiers modifiers;
    // keys
    int key = 0;
    QString text;
    bool autoRepeat = false;
    ushort count = 1;
    // the mouse and the wheel
    QPointF local, global;
    Qt::MouseButtons buttons;
    Qt::MouseButton button = Qt::NoButton;
    QPoint pixelDelta, angleDelta;
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
    bool inverted = false;
};

int holds = 0;
bool delivering = false;
bool deliveryPosted = false;
std::deque<Kept> kept;

bool aFormIsDisabled()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = dynamic_cast<FormWidget*>(top); w && w->isVisible() && !w->formEnabled())
            return true;
    return false;
}

bool mayDeliver()
{
    return holds == 0 && !work::waiting() && !aFormIsDisabled();
}

void deliver(const Kept& k)
{
    delivering = true;
    switch (k.type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Keys go where the keyboard is now, as if typed now: a window opened by an
        // earlier key takes the keys after it.
        QWindow* target = QGuiApplication::focusWindow();
        if (!target)
            target = k.window;
        if (target)
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                target, k.timestamp, k.type, k.key, k.modifiers, k.text, k.autoRepeat, k.count);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (k.window)
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
                k.window, k.timestamp, k.local, k.global, k.buttons, k.button, k.type, k.modifiers);
        break;
    case QEvent::Wheel:
        if (k.window) {
            QWindowSystemInterface::handleWheelEvent(k.window, k.timestamp, k.local, k.global, k.pixelDelta,
                                                     k.angleDelta, k.modifiers, k.phase,
                                                     Qt::MouseEventNotSynthesized, k.inverted);
            QWindowSystemInterface::flushWindowSystemEvents();
        }
        break;
    default:
        break;
    }
    delivering = false;
}

void deliverNext()
{
    deliveryPosted = false;
    if (kept.empty() || !mayDeliver())
        return;  // asked again when what holds it ends
    const Kept next = kept.front();
    kept.pop_front();
    // The next one is asked for first: this one may open a modal window, whose loop then
    // takes the rest.
    input::deliverKeptSoon();
    deliver(next);
}

} // namespace

InputHold::InputHold()
{
    ++holds;
}

InputHold::~InputHold()
{
    if (--holds == 0)
        input::deliverKeptSoon();
}

namespace input {

bool held()
{
    return holds > 0 || !kept.empty();
}

int keptCount()
{
    return static_cast<int>(kept.size());
}

void deliverKeptSoon()
{
    if (kept.empty() || deliveryPosted || !qApp)
        return;
    deliveryPosted = true;
    work::whenDoneWaiting(qApp, [] { deliverNext(); });
}

bool keep(QWindow* window, QEvent* event)
{
    if (delivering || !window || !held())
        return false;
    Kept k;
    k.window = window;
    k.type = event->type();
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken as a plain key now, so that it comes to the window and is kept there; the
        // shortcut is looked for when it is delivered.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* e = static_cast<const QKeyEvent*>(event);
        k.timestamp = e->timestamp();
        k.modifiers = e->modifiers();
        k.key = e->key();
        k.text = e->text();
        k.autoRepeat = e->isAutoRepeat();
        k.count = static_cast<ushort>(e->count());
        break;
    }
    case QEvent::MouseButtonDblClick:
        // Made again from the press and release when they are delivered.
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto* e = static_cast<const QMouseEvent*>(event);
        k.timestamp = e->timestamp();
        k.modifiers = e->modifiers();
        k.local = QHighDpi::toNativeLocalPosition(e->position(), window);
        k.global = QHighDpi::toNativeGlobalPosition(e->globalPosition(), window);
        k.buttons = e->buttons();
        k.button = e->button();
        // Only where the pointer went last counts between two presses or releases.
        if (k.type == QEvent::MouseMove && !kept.empty() && kept.back().type == QEvent::MouseMove &&
            kept.back().window == window) {
            kept.back() = k;
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        const auto* e = static_cast<const QWheelEvent*>(event);
        k.timestamp = e->timestamp();
        k.modifiers = e->modifiers();
        k.local = QHighDpi::toNativeLocalPosition(e->position(), window);
        k.global = QHighDpi::toNativeGlobalPosition(e->globalPosition(), window);
        k.pixelDelta = e->pixelDelta();
        k.angleDelta = e->angleDelta();
        k.phase = e->phase();
        k.inverted = e->inverted();
        break;
    }
    default:
        return false;
    }
    kept.push_back(std::move(k));
    return true;
}

} // namespace input
} // namespace rt
