#include "platform/forms/SurfaceWidget.h"

#include "platform/forms/AccessHooks.h"
#include "platform/forms/Canvas.h"
#include "platform/base/Seams.h"
#include "platform/forms/WindowlessControl.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QToolTip>
#include <QUrl>

namespace rt {

SurfaceWidget::SurfaceWidget(Canvas* canvas, QWidget* parent) : QWidget(parent), canvas_(canvas)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QPoint SurfaceWidget::clientPoint(const QPointF& widgetPoint) const
{
    return widgetPoint.toPoint() - QPoint(canvas_->clientInset(), canvas_->clientInset());
}

bool SurfaceWidget::event(QEvent* event)
{
    // A windowless child's tip, shown while the pointer stays on its place (made now: a
    // cell of the grid keeps none).
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint inset(canvas_->clientInset(), canvas_->clientInset());
        WindowlessControl* hit = canvas_->windowlessAt(help->pos() - inset);
        if (const QString tip = hit ? hit->toolTip() : QString(); !tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), toolTipMarkup(tip), this, hit->rectPx().translated(inset));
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
    if (canvas_->itemList() && accessHooks().focusEntered)
        accessHooks().focusEntered(canvas_);
}

void SurfaceWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    canvas_->surfaceResized();
    canvas_->requestPaint();
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton ? canvas_->windowlessAt(clientPoint(event->position())) : nullptr;
    pressPoint_ = event->position().toPoint();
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
    WindowlessControl* hit =
        event->button() == Qt::LeftButton ? canvas_->windowlessAt(clientPoint(event->position())) : nullptr;
    WindowlessControl* was = pressed_;
    pressed_ = nullptr;
    if (hit && hit == was)
        hit->clicked();
    else if (!hit && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        canvas_->surfaceClicked();
    QWidget::mouseReleaseEvent(event);
}

// A press on a control that carries a file, then a move beyond the desktop's drag
// distance, drags the file; the press is then no click.
void SurfaceWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_ && (event->buttons() & Qt::LeftButton) && !pressed_->dragFile().isEmpty() &&
        (event->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        WindowlessControl* control = pressed_;
        pressed_ = nullptr;
        startDrag(*control);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

// The file as other programs take it: its URL, and its full name as text for editors.
void SurfaceWidget::startDrag(const WindowlessControl& control)
{
    auto* carried = new QMimeData;
    carried->setUrls({QUrl::fromLocalFile(control.dragFile())});
    carried->setText(control.dragFile());
    if (seams().startDrag) {
        seams().startDrag(*carried);
        delete carried;
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(carried);
    const QRect place = control.rectPx().translated(canvas_->clientInset(), canvas_->clientInset());
    drag->setPixmap(grab(place));
    drag->setHotSpot(pressPoint_ - place.topLeft());
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

} // namespace rt
