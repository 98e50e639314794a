#pragma once
#include "platform/Units.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QPointer>
#include <QString>
#include <functional>
#include <unordered_map>
#include <vector>

class QWidget;

namespace rt {

class Canvas;
class Form;

// Shift states passed with key notifications.
namespace shift {
constexpr int Shift = 1, Ctrl = 2, Alt = 4;
}

// Base of every control: a name, a place in its container (twips), visibility, enabling,
// focus and a tab index. Windowed controls are a Qt widget; windowless ones (images) are
// drawn by their container.
class Control {
public:
    Control(Canvas* container, QString name);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const QString& name() const { return name_; }
    Canvas* container() const { return container_; }
    Form* form() const;

    int left() const { return left_; }
    int top() const { return top_; }
    virtual int width() const { return width_; }
    virtual int height() const { return height_; }
    void setLeft(int twips) { move(twips, top_, width_, height_); }
    void setTop(int twips) { move(left_, twips, width_, height_); }
    void setWidth(int twips) { move(left_, top_, twips, height_); }
    virtual void setHeight(int twips) { move(left_, top_, width_, twips); }
    void move(int left, int top) { move(left, top, width_, height_); }
    void move(int left, int top, int width, int height);

    // The control's own Visible flag (a control inside a hidden container keeps its own).
    bool visible() const { return visible_; }
    void setVisible(bool on);
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    int tabIndex() const { return tabIndex_; }
    void setTabIndex(int index) { tabIndex_ = index; }
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool on);

    // Whether the control can take the keyboard focus at all (labels and images cannot).
    virtual bool takesFocus() const { return widget() != nullptr; }
    // Gives the control the focus; throws rt::Error when it cannot take it now.
    void setFocus();
    bool hasFocus() const;

    virtual QWidget* widget() const { return nullptr; }

    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    std::function<void(int keyCode, int shift)> onKeyDown;
    std::function<void(int ascii)> onKeyPress;

    // The control a widget belongs to, or null.
    static Control* of(const QWidget* widget);

protected:
    // Binds the control to its widget once the subclass has made it.
    void attach(QWidget* widget);
    // Stops the widget's events reaching the control. Each subclass calls it before it
    // deletes its widget: deleting a widget that has the focus reports the focus leaving,
    // and the handler must not run when the window's other controls may be gone already.
    void detach();
    virtual void applyGeometry();
    virtual void applyVisible();
    virtual void applyFocusPolicy();
    // Called for every key press and focus change of the widget, before the widget sees it.
    friend class ControlEvents;

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;

private:
    Canvas* container_;
    QString name_;
    const QWidget* attachedKey_ = nullptr;
    QObject* events_ = nullptr;
    bool visible_ = true, enabled_ = true, tabStop_ = true;
    int tabIndex_ = -1;
};

// A surface that holds controls and can be drawn on: forms and picture boxes. Drawing goes
// to a retained layer above the background and below the windowless and windowed
// children; the paint notification is delivered outside Qt's paint cycle.
class Canvas {
public:
    Canvas();
    virtual ~Canvas();

    virtual QWidget* surfaceWidget() const = 0;
    virtual Form* owningForm() = 0;
    // Offset of the client area inside the surface widget, in pixels (a border).
    virtual int clientInset() const { return 0; }

    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& color);

    // Client size in the current unit.
    double scaleWidth() const;
    double scaleHeight() const;
    int clientWidthPx() const;
    int clientHeightPx() const;

    ScaleMode scaleMode() const { return scaleMode_; }
    // The current position stays at the same point; it is expressed in the new unit.
    void setScaleMode(ScaleMode mode);
    int drawWidth() const { return drawWidth_; }
    void setDrawWidth(int px) { drawWidth_ = px < 1 ? 1 : px; }
    double currentX() const { return currentX_; }
    double currentY() const { return currentY_; }

    // A line from (x1, y1) up to but not including (x2, y2); the current position becomes
    // (x2, y2). lineTo starts at the current position.
    void line(double x1, double y1, double x2, double y2, const QColor& color);
    void lineTo(double x2, double y2, const QColor& color);
    // A rectangle outline with both corners included, drawWidth pixels thick, inwards.
    void box(double x1, double y1, double x2, double y2, const QColor& color);
    // Clears everything drawn.
    void cls();

    // The retained drawing layer (tests read pixels from it and from the rendered widget).
    const QImage& layer() const { return layer_; }

    // Windowless children, drawn above the layer in creation order.
    void addWindowless(Control* control);
    void removeWindowless(Control* control);
    // Called by a windowless child when its place in pixels of the client area changed.
    void windowlessMoved(Control* control, const QRect& rectPx);
    // The windowless children whose places touch `rectPx`, in creation order.
    std::vector<Control*> windowlessIn(const QRect& rectPx) const;
    void invalidatePx(const QRect& rect);

    // Paint handling. `onPaint` runs after the first show, after the window was exposed,
    // after a resize of the surface, and on refresh().
    std::function<void()> onPaint;
    void requestPaint();
    // Clears the layer and runs the paint handling at once.
    void refresh();

    // Called by the surface widget.
    void paintSurface(QWidget* widget, const QRect& dirty);
    void surfaceResized();
    Control* windowlessAt(const QPoint& px) const;
    const std::vector<Control*>& windowless() const { return windowless_; }
    std::vector<Control*>& children() { return children_; }

private:
    void deliverPaint();
    int toPx(double v) const;
    void fillPx(const QRect& rect, const QColor& color);
    void ensureLayer();

    QColor backColor_ = QColor(192, 192, 192);
    ScaleMode scaleMode_ = ScaleMode::Twips;
    int drawWidth_ = 1;
    double currentX_ = 0, currentY_ = 0;
    QImage layer_;
    QRect drawnPx_;  // bounds of everything drawn on the layer since it was last cleared
    std::vector<Control*> windowless_;
    // The windowless children by the square tiles of pixels their places touch, each tile's
    // list in creation order, so that a paint or a click looks only at the children there
    // (a grid page has up to about a thousand cells, and each cell paints on its own).
    struct WindowlessPlace {
        quint64 order = 0;
        QRect rect;
    };
    using TileList = std::vector<std::pair<quint64, Control*>>;
    void indexWindowless(Control* control, const WindowlessPlace& place);
    void unindexWindowless(Control* control, const WindowlessPlace& place);
    std::unordered_map<const Control*, WindowlessPlace> windowlessPlaces_;
    std::unordered_map<quint64, TileList> tiles_;
    quint64 nextWindowlessOrder_ = 0;
    std::vector<Control*> children_;
    bool paintQueued_ = false, inPaint_ = false, paintAgain_ = false;
};

} // namespace rt
