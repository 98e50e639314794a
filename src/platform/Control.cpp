#include "platform/Control.h"

#include "platform/Controls.h"
#include "platform/Error.h"
#include "platform/Form.h"
#include "platform/Keys.h"
#include "platform/Widgets.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace rt {
namespace {
QHash<const QWidget*, Control*>& registry()
{
    static QHash<const QWidget*, Control*> map;
    return map;
}

// Focus moves caused by another window being activated are not focus changes of the form.
bool countsAsFocusChange(const QFocusEvent* e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}
} // namespace

// ---- Control --------------------------------------------------------------------------

Control::Control(Canvas* container, QString name) : container_(container), name_(std::move(name))
{
    if (container_)
        container_->children().push_back(this);
}

Control::~Control()
{
    detach();
    if (container_) {
        auto& c = container_->children();
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
}

Form* Control::form() const
{
    return container_ ? container_->owningForm() : nullptr;
}

Control* Control::of(const QWidget* widget)
{
    return registry().value(widget, nullptr);
}

void Control::attach(QWidget* w)
{
    registry().insert(w, this);
    attachedKey_ = w;
    auto* filter = new ControlEvents(this);
    filter->setParent(w);
    w->installEventFilter(filter);
    events_ = filter;
    applyFocusPolicy();
    applyGeometry();
}

void Control::detach()
{
    if (attachedKey_)
        registry().remove(attachedKey_);
    attachedKey_ = nullptr;
    delete events_;
    events_ = nullptr;
}

void Control::move(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    applyGeometry();
}

void Control::applyGeometry()
{
    QWidget* w = widget();
    if (!w || !container_)
        return;
    const int inset = container_->clientInset();
    w->setGeometry(twipsToPx(left_) + inset, twipsToPx(top_) + inset, twipsToPx(width_),
                   twipsToPx(height_));
}

void Control::setVisible(bool on)
{
    visible_ = on;
    applyVisible();
}

void Control::applyVisible()
{
    if (QWidget* w = widget())
        w->setVisible(visible_);
}

void Control::setEnabled(bool on)
{
    enabled_ = on;
    if (QWidget* w = widget())
        w->setEnabled(on);
}

void Control::setTabStop(bool on)
{
    tabStop_ = on;
    applyFocusPolicy();
}

void Control::applyFocusPolicy()
{
    QWidget* w = widget();
    if (!w)
        return;
    if (!takesFocus())
        w->setFocusPolicy(Qt::NoFocus);
    else
        w->setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::ClickFocus);
}

void Control::setFocus()
{
    QWidget* w = widget();
    if (!w || !takesFocus() || !w->isVisible() || !w->isEnabled())
        throw Error(QStringLiteral("Invalid procedure call: %1 cannot take the focus").arg(name_));
    if (!w->hasFocus())
        w->setFocus(Qt::OtherFocusReason);
}

bool Control::hasFocus() const
{
    QWidget* w = widget();
    return w && w->hasFocus();
}

bool ControlEvents::eventFilter(QObject* watched, QEvent* event)
{
    (void)watched;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (control_->onGotFocus && countsAsFocusChange(static_cast<QFocusEvent*>(event)))
            control_->onGotFocus();
        break;
    case QEvent::FocusOut:
        if (control_->onLostFocus && countsAsFocusChange(static_cast<QFocusEvent*>(event)))
            control_->onLostFocus();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (control_->onKeyDown)
            if (const int code = keyCodeOf(*key))
                control_->onKeyDown(code, shiftOf(*key));
        if (control_->onKeyPress)
            if (const int ascii = asciiOf(*key))
                control_->onKeyPress(ascii);
        break;
    }
    default:
        break;
    }
    return false;
}

// ---- Canvas ---------------------------------------------------------------------------

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

void Canvas::setBackColor(const QColor& color)
{
    backColor_ = color;
    if (QWidget* w = surfaceWidget())
        w->update();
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

void Canvas::ensureLayer()
{
    QWidget* w = surfaceWidget();
    const qreal dpr = w ? w->devicePixelRatioF() : 1.0;
    const QSize want(std::max(1, clientWidthPx()), std::max(1, clientHeightPx()));
    if (!layer_.isNull() && layer_.deviceIndependentSize().toSize() == want &&
        qFuzzyCompare(layer_.devicePixelRatio(), dpr))
        return;
    QImage grown(want * dpr, QImage::Format_ARGB32_Premultiplied);
    grown.setDevicePixelRatio(dpr);
    grown.fill(Qt::transparent);
    if (!layer_.isNull()) {
        QPainter p(&grown);
        p.drawImage(QPoint(0, 0), layer_);
    }
    layer_ = std::move(grown);
}

void Canvas::fillPx(const QRect& rect, const QColor& color)
{
    ensureLayer();
    const QRect r = rect.intersected(QRect(QPoint(0, 0), layer_.deviceIndependentSize().toSize()));
    if (r.isEmpty())
        return;
    QPainter p(&layer_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(r, color);
    p.end();
    drawnPx_ |= r;
    invalidatePx(r);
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
        // Slanted lines: Qt's rasteriser, then the end pixel restored to leave it undrawn.
        ensureLayer();
        const QImage before = layer_.copy(QRect(QPoint(px2, py2), QSize(1, 1) * layer_.devicePixelRatio()));
        QPainter p(&layer_);
        p.setPen(QPen(color, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawLine(px1, py1, px2, py2);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(px2, py2), before);
        p.end();
        const QRect touched(QPoint(std::min(px1, px2) - w, std::min(py1, py2) - w),
                            QPoint(std::max(px1, px2) + w, std::max(py1, py2) + w));
        drawnPx_ |= touched;
        invalidatePx(touched);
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
    if (!layer_.isNull())
        layer_.fill(Qt::transparent);
    drawnPx_ = QRect();
    currentX_ = currentY_ = 0;
    if (QWidget* w = surfaceWidget())
        w->update();
}

namespace {
constexpr int TileShift = 6;  // tiles of 64 x 64 pixels

quint64 tileKey(int tx, int ty)
{
    return (quint64(quint32(ty)) << 32) | quint32(tx);
}

template <typename Visit>
void forEachTile(const QRect& r, Visit visit)
{
    if (r.isEmpty())
        return;
    for (int ty = r.top() >> TileShift; ty <= r.bottom() >> TileShift; ++ty)
        for (int tx = r.left() >> TileShift; tx <= r.right() >> TileShift; ++tx)
            visit(tileKey(tx, ty));
}
} // namespace

void Canvas::addWindowless(Control* control)
{
    windowless_.push_back(control);
    windowlessPlaces_[control] = {nextWindowlessOrder_++, QRect()};
}

void Canvas::removeWindowless(Control* control)
{
    windowless_.erase(std::remove(windowless_.begin(), windowless_.end(), control), windowless_.end());
    const auto it = windowlessPlaces_.find(control);
    if (it == windowlessPlaces_.end())
        return;
    unindexWindowless(control, it->second);
    windowlessPlaces_.erase(it);
}

void Canvas::windowlessMoved(Control* control, const QRect& rectPx)
{
    const auto it = windowlessPlaces_.find(control);
    if (it == windowlessPlaces_.end() || it->second.rect == rectPx)
        return;
    unindexWindowless(control, it->second);
    it->second.rect = rectPx;
    indexWindowless(control, it->second);
}

void Canvas::indexWindowless(Control* control, const WindowlessPlace& place)
{
    forEachTile(place.rect, [&](quint64 key) {
        TileList& list = tiles_[key];
        const auto at = std::lower_bound(list.begin(), list.end(), place.order,
                                         [](const auto& entry, quint64 order) { return entry.first < order; });
        list.insert(at, {place.order, control});
    });
}

void Canvas::unindexWindowless(Control* control, const WindowlessPlace& place)
{
    forEachTile(place.rect, [&](quint64 key) {
        const auto tile = tiles_.find(key);
        if (tile == tiles_.end())
            return;
        TileList& list = tile->second;
        list.erase(std::remove(list.begin(), list.end(), std::make_pair(place.order, control)), list.end());
        if (list.empty())
            tiles_.erase(tile);
    });
}

std::vector<Control*> Canvas::windowlessIn(const QRect& rectPx) const
{
    TileList found;
    forEachTile(rectPx, [&](quint64 key) {
        const auto tile = tiles_.find(key);
        if (tile != tiles_.end())
            found.insert(found.end(), tile->second.begin(), tile->second.end());
    });
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<Control*> controls;
    controls.reserve(found.size());
    for (const auto& entry : found)
        controls.push_back(entry.second);
    return controls;
}

void Canvas::invalidatePx(const QRect& rect)
{
    if (QWidget* w = surfaceWidget())
        w->update(rect.translated(clientInset(), clientInset()));
}

Control* Canvas::windowlessAt(const QPoint& px) const
{
    const std::vector<Control*> here = windowlessIn(QRect(px, QSize(1, 1)));
    for (auto it = here.rbegin(); it != here.rend(); ++it) {
        auto* image = dynamic_cast<Image*>(*it);
        if (image && image->visible() && image->rectPx().contains(px))
            return image;
    }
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
    QPainter p(widget);
    const int inset = clientInset();
    p.fillRect(dirty, backColor_);
    const QRect clientDirty = dirty.translated(-inset, -inset);
    // The layer only where something is drawn on it: a cell shown during a page load
    // repaints its own square, where the cleared layer holds nothing to blend.
    if (!layer_.isNull() && drawnPx_.intersects(clientDirty))
        p.drawImage(QPoint(inset, inset), layer_);
    p.translate(inset, inset);
    for (Control* c : windowlessIn(clientDirty)) {
        auto* image = static_cast<Image*>(c);
        if (image->visible() && image->rectPx().intersects(clientDirty))
            image->paint(p);
    }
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
    ensureLayer();
}

// ---- SurfaceWidget --------------------------------------------------------------------

SurfaceWidget::SurfaceWidget(Canvas* canvas, QWidget* parent) : QWidget(parent), canvas_(canvas)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfaceWidget::paintEvent(QPaintEvent* event)
{
    canvas_->paintSurface(this, event->rect());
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
    Control* hit = event->button() == Qt::LeftButton ? canvas_->windowlessAt(client) : nullptr;
    Control* was = pressed_;
    pressed_ = nullptr;
    if (hit && hit == was) {
        if (auto* image = dynamic_cast<Image*>(hit); image && image->onClick)
            image->onClick();
    } else if (!hit && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        if (auto* box = dynamic_cast<PictureBox*>(canvas_); box && box->onClick)
            box->onClick();
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace rt
