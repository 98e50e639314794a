#include "platform/forms/Form.h"

#include "platform/forms/Control.h"
#include "platform/forms/FormWidget.h"
#include "platform/forms/HeldInput.h"
#include "platform/base/Seams.h"
#include "platform/base/Units.h"
#include "platform/threads/Workers.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace rt {

Form::Form() : widget_(std::make_unique<FormWidget>(this))
{
    widget_->setAttribute(Qt::WA_DeleteOnClose, false);
    onPaint = [this] { onPaintForm(); };
    applyFlags();
}

Form::~Form()
{
    if (modalLoop_)
        modalLoop_->quit();
    // Children are destroyed by the subclass before this runs; the widgets go with the window.
    widget_->hide();
}

QWidget* Form::surfaceWidget() const { return widget_.get(); }
QWidget* Form::window() const { return widget_.get(); }

void Form::load()
{
    if (loaded_)
        return;
    loaded_ = true;
    onLoad();
}

std::intptr_t Form::hWnd() const
{
    const_cast<Form*>(this)->load();
    return static_cast<std::intptr_t>(widget_->winId());
}

bool Form::shown() const
{
    return widget_->isVisible();
}

void Form::show(int style)
{
    load();
    // The window opens with the focus on the first control of its tab order.
    if (firstFocus_ && !widget_->isVisible())
        firstFocus_->widget()->setFocus(Qt::OtherFocusReason);
    if (style != Modal) {
        widget_->show();
        return;
    }
    widget_->setWindowModality(Qt::ApplicationModal);
    // A modal form belongs to the window it was opened over, so the window manager keeps
    // it above that window and gives it a dialog's frame.
    QPointer<QWidget> owner = QApplication::activeWindow();
    if (owner == widget_.get())
        owner = nullptr;
    // Before any window is active (a modal window during start-up) it is the program's
    // window that is already on screen.
    if (!owner)
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != widget_.get() && top->isVisible() &&
                dynamic_cast<FormWidget*>(top)) {
                owner = top;
                break;
            }
    if (owner) {
        widget_->winId();
        if (QWindow* handle = widget_->windowHandle())
            handle->setTransientParent(owner->windowHandle());
    }
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    if (seams().modalShown)
        QTimer::singleShot(0, widget_.get(), [this] {
            // Called through a copy: the stand-in may replace the seam while it runs.
            if (const auto shown = seams().modalShown; modalLoop_ && shown)
                shown(*this);
        });
    if (widget_->isVisible())
        loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    // Closing a modal window gives the activation back to the window it was opened over,
    // with the focus where that window had it.
    if (owner && owner->isVisible() && QApplication::activeWindow() != owner)
        owner->activateWindow();
}

bool Form::closeRequested()
{
    if (unloading_)
        return true;
    bool cancel = false;
    onUnload(cancel);
    if (cancel)
        return false;
    unloading_ = true;
    loaded_ = false;
    if (modalLoop_)
        modalLoop_->quit();
    return true;
}

void Form::unload()
{
    if (widget_->isVisible()) {
        widget_->close();
    } else if (closeRequested()) {
        // Never shown: the unload notification still runs.
    }
    unloading_ = false;
}

void Form::setAcceptFileDrops(bool on)
{
    widget_->setAcceptDrops(on);
}

QString Form::caption() const { return widget_->windowTitle(); }
void Form::setCaption(const QString& caption) { widget_->setWindowTitle(caption); }

void Form::setIcon(const Picture& icon)
{
    widget_->setWindowIcon(icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon.image())));
}

void Form::setBorderStyle(BorderStyle style)
{
    borderStyle_ = style;
    applyFlags();
}

void Form::applyFlags()
{
    Qt::WindowFlags flags = Qt::Window;
    switch (borderStyle_) {
    case BorderStyle::None:
        flags |= Qt::FramelessWindowHint;
        break;
    case BorderStyle::FixedSingle:
    case BorderStyle::FixedDialog:
        flags |= Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        break;
    case BorderStyle::Sizable:
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (minMax_)
            flags |= Qt::WindowMinMaxButtonsHint;
        break;
    }
    const bool visible = widget_->isVisible();
    widget_->setWindowFlags(flags);
    if (borderStyle_ == BorderStyle::FixedDialog || borderStyle_ == BorderStyle::None ||
        borderStyle_ == BorderStyle::FixedSingle)
        widget_->setFixedSize(widget_->size());
    if (visible)
        widget_->show();
}

int Form::left() const { return pxToTwips(widget_->frameGeometry().x()); }
int Form::top() const { return pxToTwips(widget_->frameGeometry().y()); }

void Form::setPosition(int left, int top)
{
    widget_->move(twipsToPx(left), twipsToPx(top));
}

void Form::setClientSize(int widthTwips, int heightTwips)
{
    const QSize size(twipsToPx(widthTwips), twipsToPx(heightTwips));
    if (borderStyle_ != BorderStyle::Sizable)
        widget_->setFixedSize(size);
    else
        widget_->resize(size);
    deliverResize();
}

int Form::outerWidth() const
{
    return pxToTwips(widget_->frameGeometry().width());
}

int Form::outerHeight() const
{
    return pxToTwips(widget_->frameGeometry().height());
}

void Form::setOuterSize(int widthTwips, int heightTwips)
{
    const QRect frame = widget_->frameGeometry();
    const QRect client = widget_->geometry();
    const int extraW = frame.width() - client.width();
    const int extraH = frame.height() - client.height();
    // A size between two whole pixels takes the larger, so a window held to a minimum
    // outer size is never a pixel short of it.
    const auto px = [](int twips) { return (twips + TwipsPerPixel - 1) / TwipsPerPixel; };
    widget_->resize(std::max(1, px(widthTwips) - extraW), std::max(1, px(heightTwips) - extraH));
    deliverResize();
}

void Form::setMinimumOuterSize(int widthTwips, int heightTwips)
{
    minimumOuter_ = QSize(widthTwips, heightTwips);
    applyMinimumOuterSize();
}

void Form::applyMinimumOuterSize()
{
    if (minimumOuter_.isEmpty() || borderStyle_ != BorderStyle::Sizable)
        return;
    const QRect frame = widget_->frameGeometry();
    const QRect client = widget_->geometry();
    const auto px = [](int twips) { return (twips + TwipsPerPixel - 1) / TwipsPerPixel; };
    const QSize min(std::max(0, px(minimumOuter_.width()) - (frame.width() - client.width())),
                    std::max(0, px(minimumOuter_.height()) - (frame.height() - client.height())));
    if (min != appliedMinimum_) {
        appliedMinimum_ = min;
        widget_->setMinimumSize(min);
    }
}

WindowState Form::windowState() const
{
    const auto s = widget_->windowState();
    if (s & Qt::WindowMinimized)
        return WindowState::Minimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return WindowState::Maximized;
    return WindowState::Normal;
}

void Form::setWindowState(WindowState state)
{
    switch (state) {
    case WindowState::Normal: widget_->setWindowState(Qt::WindowNoState); break;
    case WindowState::Minimized: widget_->setWindowState(Qt::WindowMinimized); break;
    case WindowState::Maximized: widget_->setWindowState(Qt::WindowMaximized); break;
    }
    // A change between normal and maximized is notified when its new size has come.
    if (!resizeDeferred_)
        deliverResize();
}

// Size assignments deliver the resize notification at once, nested in a running one if
// need be; the window system's own report of the same size and state later is not
// delivered a second time. A report of the window system that comes while the
// notification runs or the form is disabled (both process events in the middle of loading
// the grid) waits until that has finished, and is then delivered once, for the latest
// size, from the event loop: a handler that reloads must never run inside its own load.
void Form::deliverResize(bool fromWindowSystem)
{
    const QSize size = widget_->size();
    const int state = static_cast<int>(windowState());
    if (size == lastNotifiedSize_ && state == lastNotifiedState_)
        return;
    // A form is laid out at its design size before it loads; resizing starts after.
    if (loaded_ && fromWindowSystem && (inResize_ || !enabled_ || work::waiting())) {
        resizeDeferred_ = true;
        if (work::waiting())
            work::whenDoneWaiting(widget_.get(), [this] { postDeferredResize(); });
        return;
    }
    lastNotifiedSize_ = size;
    lastNotifiedState_ = state;
    if (!loaded_)
        return;
    if (inResize_) {
        onResize();
        return;
    }
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    };
    {
        Running running(inResize_);
        onResize();
    }
    postDeferredResize();
}

void Form::postDeferredResize()
{
    if (!resizeDeferred_)
        return;
    QTimer::singleShot(0, widget_.get(), [this] {
        if (!resizeDeferred_ || inResize_ || !enabled_)
            return;  // posted again when the form is enabled or the notification ends
        if (work::waiting()) {
            work::whenDoneWaiting(widget_.get(), [this] { postDeferredResize(); });
            return;
        }
        resizeDeferred_ = false;
        deliverResize(true);
    });
}

void Form::setEnabled(bool on)
{
    enabled_ = on;
    if (on) {
        postDeferredResize();
        input::deliverKeptSoon();
    }
}

void Form::windowResized()
{
    // The frame's size is known only once the window manager has framed the window.
    applyMinimumOuterSize();
    deliverResize(true);
}
void Form::windowStateChanged()
{
    // Maximizing and restoring report the new state first and the new size right after:
    // one notification for both, once the size has come (or after a while without it).
    const int state = static_cast<int>(windowState());
    const int minimized = static_cast<int>(WindowState::Minimized);
    if (loaded_ && state != lastNotifiedState_ && state != minimized && lastNotifiedState_ != minimized &&
        lastNotifiedState_ != -1 && widget_->size() == lastNotifiedSize_) {
        resizeDeferred_ = true;
        QTimer::singleShot(250, widget_.get(), [this] { postDeferredResize(); });
        return;
    }
    deliverResize(true);
}

void Form::windowExposed()
{
    applyMinimumOuterSize();
    // Exposure repaints the form and every picture box in it, as the window system does.
    requestPaint();
    std::vector<Canvas*> canvases;
    std::function<void(Canvas*)> collect = [&](Canvas* c) {
        for (Control* child : c->children())
            if (Canvas* inner = child->innerCanvas()) {
                canvases.push_back(inner);
                collect(inner);
            }
    };
    collect(this);
    for (Canvas* c : canvases)
        c->requestPaint();
}

Control* Form::activeControl() const
{
    // The control that has the focus, or, while another window is active (a modal one
    // opened over this one), the control that will have it when this window is active.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != widget_.get())
        focus = widget_->focusWidget();
    if (!focus)
        return nullptr;
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (Control* c = Control::of(w))
            return c;
    return nullptr;
}

void Form::finishLayout()
{
    std::vector<Control*> all;
    std::function<void(Canvas*)> collect = [&](Canvas* c) {
        for (Control* child : c->children()) {
            all.push_back(child);
            if (Canvas* inner = child->innerCanvas())
                collect(inner);
        }
    };
    collect(this);
    std::stable_sort(all.begin(), all.end(), [](Control* a, Control* b) { return a->tabIndex() < b->tabIndex(); });
    QWidget* previous = nullptr;
    for (Control* c : all) {
        if (!c->widget() || !c->takesFocus())
            continue;
        if (previous)
            QWidget::setTabOrder(previous, c->widget());
        if (!firstFocus_ && c->tabStop())
            firstFocus_ = c;
        previous = c->widget();
    }
    // A label's access key moves the focus to the next control in tab order that takes it,
    // and the label's words are that control's name for a screen reader.
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i]->hasAccessKey())
            continue;
        for (size_t j = i + 1; j < all.size(); ++j)
            if (all[j]->widget() && all[j]->takesFocus() && all[j]->tabStop()) {
                all[i]->setAccessKeyTarget(all[j]->widget());
                if (all[j]->accessibleName().isEmpty())
                    all[j]->setAccessibleName(all[i]->readableCaption());
                break;
            }
    }
}

void Form::closeOnEscape()
{
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), widget_.get());
    esc->setContext(Qt::WindowShortcut);
    QObject::connect(esc, &QShortcut::activated, widget_.get(), [this] { unload(); });
}

bool modalWindowOpen()
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

} // namespace rt
