#pragma once
// Private to the platform layer: the widget a canvas draws on.
#include <QWidget>

namespace rt {

class Canvas;
class WindowlessControl;

// The drawing surface of a canvas: background, retained layer, windowless children.
class SurfaceWidget : public QWidget {
public:
    SurfaceWidget(Canvas* canvas, QWidget* parent);
    Canvas* canvas() const { return canvas_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPoint clientPoint(const QPointF& widgetPoint) const;
    void startDrag(const WindowlessControl& control);
    Canvas* canvas_;
    WindowlessControl* pressed_ = nullptr;
    QPoint pressPoint_;
};

} // namespace rt
