#include "platform/forms/Canvas.h"

#include "platform/base/Colors.h"
#include "platform/forms/AccessHooks.h"
#include "platform/forms/Control.h"
#include "platform/forms/WindowlessControl.h"
#include "platform/threads/Workers.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace rt {

AccessHooks& accessHooks()
{
    static AccessHooks hooks;
    return hooks;
}

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

void Canvas::setBackColor(const QColor& color)
{
    backColor_ = color;
    if (QWidget* w = surfaceWidget()) {
        // A fixed background gets its text colour with it, so that text drawn on it in the
        // window's colours stays readable under a dark desktop palette.
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, color);
        pal.setColor(QPalette::WindowText, colors::textOn(color));
        w->setPalette(pal);
        w->update();
    }
}

int Canvas::clientWidthPx() const
{
    QWidget* w = surfaceWidget();
    return w ? std::max(0, w->width() - 2 * clientInset()) : 0;
}

int Canvas::clientHeightPx() const
{
    QWidget* w = surfaceWidget();
    return w ? std::max(0, w->height() - 2 * clientInset()) : 0;
}

double Canvas::scaleWidth() const
{
    const int px = clientWidthPx();
    return scaleMode_ == ScaleMode::Pixels ? px : pxToTwips(px);
}

double Canvas::scaleHeight() const
{
    const int px = clientHeightPx();
    return scaleMode_ == ScaleMode::Pixels ? px : pxToTwips(px);
}

void Canvas::setScaleMode(ScaleMode mode)
{
    if (mode == scaleMode_)
        return;
    const double factor = mode == ScaleMode::Pixels ? 1.0 / TwipsPerPixel : TwipsPerPixel;
    currentX_ *= factor;
    currentY_ *= factor;
    scaleMode_ = mode;
}

int Canvas::toPx(double v) const
{
    return scaleMode_ == ScaleMode::Pixels ? static_cast<int>(std::lround(v)) : twipsToPx(v);
}

void Canvas::addDrawn(Drawn d)
{
    d.rect &= clientRectPx();
    if (d.rect.isEmpty())
        return;
    std::erase_if(drawn_, [&](const Drawn& e) { return d.rect.contains(e.rect); });
    invalidatePx(d.rect);
    drawn_.push_back(std::move(d));
}

void Canvas::paintDrawn(QPainter& p, const QRect& area) const
{
    // From the last drawn back, each where no later one covers it, in strips of a few
    // rows: Qt's raster engine hands a fill of more rows inside a clip of several
    // rectangles to a pool of threads of its own, started for it.
    constexpr int StripRows = 32;
    QRegion covered;
    for (auto it = drawn_.rbegin(); it != drawn_.rend(); ++it) {
        const QRect part = it->rect & area;
        if (part.isEmpty())
            continue;
        const QRegion visible = QRegion(part) - covered;
        covered |= part;
        for (const QRect& r : visible)
            for (int top = r.top(); top <= r.bottom(); top += StripRows) {
                const QRect strip(r.left(), top, r.width(), std::min(StripRows, r.bottom() + 1 - top));
                if (it->picture.isNull()) {
                    p.fillRect(strip, it->color);
                } else {
                    const qreal dpr = it->picture.devicePixelRatio();
                    const QRectF from(QPointF(strip.topLeft() - it->origin) * dpr, QSizeF(strip.size()) * dpr);
                    p.drawImage(QRectF(strip), it->picture, from);
                }
            }
    }
}

QImage Canvas::layer() const
{
    QWidget* w = surfaceWidget();
    const qreal dpr = w ? w->devicePixelRatioF() : 1.0;
    QImage out(QSize(std::max(1, clientWidthPx()), std::max(1, clientHeightPx())) * dpr,
               QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    paintDrawn(p, clientRectPx());
    return out;
}

void Canvas::fillPx(const QRect& rect, const QColor& color)
{
    addDrawn({rect, color, {}, {}});
}

void Canvas::line(double x1, double y1, double x2, double y2, const QColor& color)
{
    const int px1 = toPx(x1), py1 = toPx(y1), px2 = toPx(x2), py2 = toPx(y2);
    const int w = drawWidth_;
    if (py1 == py2) {
        if (px1 != px2) {
            const int from = px1 < px2 ? px1 : px2 + 1;
            const int to = px1 < px2 ? px2 - 1 : px1;
            fillPx(QRect(QPoint(from, py1), QPoint(to, py1 + w - 1)), color);
        }
    } else if (px1 == px2) {
        const int from = py1 < py2 ? py1 : py2 + 1;
        const int to = py1 < py2 ? py2 - 1 : py1;
        fillPx(QRect(QPoint(px1, from), QPoint(px1 + w - 1, to)), color);
    } else {
        // Slanted lines: Qt's rasteriser over what is drawn in the line's box, then the end
        // pixel restored to leave it undrawn; the box becomes a picture of its own.
        QWidget* surface = surfaceWidget();
        const qreal dpr = surface ? surface->devicePixelRatioF() : 1.0;
        const QRect box(QPoint(std::min(px1, px2) - w, std::min(py1, py2) - w),
                        QPoint(std::max(px1, px2) + w, std::max(py1, py2) + w));
        QImage picture(box.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.translate(-box.topLeft());
        paintDrawn(p, box);
        const QImage before = picture.copy(QRect((QPoint(px2, py2) - box.topLeft()) * dpr, QSize(1, 1) * dpr));
        p.setPen(QPen(color, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawLine(px1, py1, px2, py2);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(px2, py2), before);
        p.end();
        addDrawn({box, {}, std::move(picture), box.topLeft()});
    }
    currentX_ = x2;
    currentY_ = y2;
}

void Canvas::lineTo(double x2, double y2, const QColor& color)
{
    line(currentX_, currentY_, x2, y2, color);
}

void Canvas::box(double x1, double y1, double x2, double y2, const QColor& color)
{
    int l = toPx(x1), t = toPx(y1), r = toPx(x2), b = toPx(y2);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const int w = std::min({drawWidth_, r - l + 1, b - t + 1});
    fillPx(QRect(QPoint(l, t), QPoint(r, t + w - 1)), color);
    fillPx(QRect(QPoint(l, b - w + 1), QPoint(r, b)), color);
    fillPx(QRect(QPoint(l, t), QPoint(l + w - 1, b)), color);
    fillPx(QRect(QPoint(r - w + 1, t), QPoint(r, b)), color);
    currentX_ = x2;
    currentY_ = y2;
}

void Canvas::cls()
{
    drawn_.clear();
    currentX_ = currentY_ = 0;
    if (QWidget* w = surfaceWidget())
        w->update();
}

void Canvas::addWindowless(WindowlessControl* control)
{
    windowlessIndex_.add(control);
}

void Canvas::removeWindowless(WindowlessControl* control)
{
    windowlessIndex_.remove(control);
    if (currentItem_ == control)
        currentItem_ = nullptr;
}

std::vector<Control*> Canvas::readingOrder() const
{
    std::vector<Control*> rest;
    for (Control* c : children_)
        if (std::find(readingFirst_.begin(), readingFirst_.end(), c) == readingFirst_.end())
            rest.push_back(c);
    std::stable_sort(rest.begin(), rest.end(), [](Control* a, Control* b) { return a->tabIndex() < b->tabIndex(); });
    std::vector<Control*> order;
    for (Control* c : readingFirst_)
        if (std::find(children_.begin(), children_.end(), c) != children_.end())
            order.push_back(c);
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}

void Canvas::setCurrentItem(WindowlessControl* item)
{
    if (item == currentItem_)
        return;
    WindowlessControl* was = currentItem_;
    currentItem_ = item;
    if (accessHooks().currentChanged)
        accessHooks().currentChanged(this, was, item);
}

void Canvas::windowlessMoved(WindowlessControl* control, const QRect& from, const QRect& to)
{
    windowlessIndex_.moved(control, from, to);
}

std::vector<WindowlessControl*> Canvas::windowlessIn(const QRect& rectPx) const
{
    return windowlessIndex_.in(rectPx);
}

void Canvas::invalidatePx(const QRect& rect)
{
    QWidget* w = surfaceWidget();
    if (!w || rect.isEmpty())
        return;
    // One rectangle for all that waits for the paint: the toolkit's dirty region made of a
    // page's many separate cells costs more with each cell added, and the paint fills and
    // draws the bounds of that region anyway.
    unpainted_ |= rect.translated(clientInset(), clientInset());
    w->update(unpainted_);
}

WindowlessControl* Canvas::windowlessAt(const QPoint& px) const
{
    const std::vector<WindowlessControl*> here = windowlessIn(QRect(px, QSize(1, 1)));
    for (auto it = here.rbegin(); it != here.rend(); ++it)
        if ((*it)->visible() && (*it)->rectPx().contains(px))
            return *it;
    return nullptr;
}

void Canvas::requestPaint()
{
    if (paintQueued_)
        return;
    QWidget* w = surfaceWidget();
    if (!w)
        return;
    paintQueued_ = true;
    QTimer::singleShot(0, w, [this] {
        paintQueued_ = false;
        // The program's handlers never run inside a wait for the file system: the paint
        // notification comes once the wait is over (Qt still repaints the window meanwhile).
        if (work::waiting()) {
            work::whenDoneWaiting(surfaceWidget(), [this] { requestPaint(); });
            return;
        }
        deliverPaint();
    });
}

void Canvas::deliverPaint()
{
    // A paint that arrives while the handler runs (it may process events) is delivered
    // once more after it, never nested inside it.
    if (inPaint_) {
        paintAgain_ = true;
        return;
    }
    inPaint_ = true;
    do {
        paintAgain_ = false;
        if (onPaint)
            onPaint();
    } while (paintAgain_);
    inPaint_ = false;
}

void Canvas::refresh()
{
    cls();
    if (QWidget* w = surfaceWidget())
        w->repaint();
    deliverPaint();
}

void Canvas::paintSurface(QWidget* widget, const QRect& dirty)
{
    unpainted_ = QRect();
    QPainter p(widget);
    const int inset = clientInset();
    p.fillRect(dirty, backColor_);
    const QRect clientDirty = dirty.translated(-inset, -inset);
    // What is drawn, only where it is: a cell shown during a page load repaints its own
    // square, where the cleared surface holds nothing to draw.
    p.translate(inset, inset);
    paintDrawn(p, clientDirty);
    for (WindowlessControl* c : windowlessIn(clientDirty))
        if (c->visible() && c->rectPx().intersects(clientDirty))
            c->paint(p);
    p.resetTransform();
    if (inset > 0) {
        // The single-line border, only where the dirty area touches it: a stroked outline
        // of the whole surface costs as much as the surface's size, on every small paint.
        const int w = widget->width(), h = widget->height();
        for (const QRect& edge : {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)}) {
            const QRect part = edge.intersected(dirty);
            if (!part.isEmpty())
                p.fillRect(part, Qt::black);
        }
    }
}

void Canvas::surfaceResized()
{
    // What lies outside a smaller client area is gone, also once it grows again.
    const QRect client = clientRectPx();
    for (Drawn& d : drawn_)
        d.rect &= client;
    std::erase_if(drawn_, [](const Drawn& d) { return d.rect.isEmpty(); });
}

} // namespace rt
