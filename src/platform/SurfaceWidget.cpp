/*
 * Passes a widget's tooltip, paint, focus, resize and mouse events to its Canvas, which does the
 * painting and finds windowless children. Those children are looked up in client coordinates, so
 * pointer positions first lose the canvas inset. A child's click spans two events: the press
 * stores the child in pressed_, and the release compares it with the child then under the pointer.
 */
#include "platform/SurfaceWidget.h"

#include "platform/Accessibility.h"
#include "platform/Canvas.h"
#include "platform/WindowlessControl.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QToolTip>

namespace rt {

SurfaceWidget::SurfaceWidget(Canvas* canvas, QWidget* parent) : QWidget(parent), canvas_(canvas)
{
    // Qt does not erase the background for an opaque widget, so paintSurface must cover the whole
    // rectangle it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool SurfaceWidget::event(QEvent* event)
{
    // A windowless child's tip, shown while the pointer stays on its place.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint inset(canvas_->clientInset(), canvas_->clientInset());
        if (WindowlessControl* hit = canvas_->windowlessAt(help->pos() - inset); hit && !hit->toolTip().isEmpty()) {
            // The inset is added back because Qt wants widget coordinates: with an inset of 2, a
            // child at client (10, 10) has its tip area at (12, 12).
            QToolTip::showText(help->globalPos(), toolTipMarkup(hit->toolTip()), this, hit->rectPx().translated(inset));
            return true;
        }
        if (toolTip().isEmpty()) {
            QToolTip::hideText();  // between the children: no tip
            return true;
        }
    }
    return QWidget::event(event);
}

void SurfaceWidget::paintEvent(QPaintEvent* event)
{
    canvas_->paintSurface(this, event->rect());
}

void SurfaceWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (canvas_->itemList())
        accessibility::focusEntered(canvas_);
}

void SurfaceWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    canvas_->surfaceResized();
    canvas_->requestPaint();
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint client = event->position().toPoint() - QPoint(canvas_->clientInset(), canvas_->clientInset());
    // A press of another button stores null, which drops a left press still under way.
    pressed_ = event->button() == Qt::LeftButton ? canvas_->windowlessAt(client) : nullptr;
    QWidget::mousePressEvent(event);
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press and release of a double click were the click; the second press
    // clicks nothing more (there is no double-click action).
    pressed_ = nullptr;
    event->ignore();
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint client = event->position().toPoint() - QPoint(canvas_->clientInset(), canvas_->clientInset());
    WindowlessControl* hit = event->button() == Qt::LeftButton ? canvas_->windowlessAt(client) : nullptr;
    WindowlessControl* was = pressed_;
    // Cleared before clicked() runs, so events handled during the click find no old press.
    pressed_ = nullptr;
    if (hit && hit == was)
        hit->clicked();
    else if (!hit && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        canvas_->surfaceClicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace rt
