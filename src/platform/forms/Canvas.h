#pragma once
#include "platform/base/Colors.h"
#include "platform/base/Units.h"
#include "platform/forms/WindowlessIndex.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace rt {

class Control;
class Form;
class WindowlessControl;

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
    // A left click on the surface where no windowless child is.
    virtual void surfaceClicked() {}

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

    // The retained drawing layer as an image of the client area: what was drawn, clear
    // elsewhere (tests read pixels from it and from the rendered widget).
    QImage layer() const;

    // Windowless children, drawn above the layer in creation order.
    void addWindowless(WindowlessControl* control);
    void removeWindowless(WindowlessControl* control);
    // Called by a windowless child when its place in pixels of the client area changed.
    void windowlessMoved(WindowlessControl* control, const QRect& from, const QRect& to);
    // The windowless children whose places touch `rectPx`, in creation order.
    std::vector<WindowlessControl*> windowlessIn(const QRect& rectPx) const;
    // Marks `rect` (pixels of the client area) to be painted again.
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
    WindowlessControl* windowlessAt(const QPoint& px) const;

    // For assistive technology (a screen reader): the order in which the children are read
    // (those named first, then the others in tab order), and whether the windowless
    // children are the items of a list, one of them the current item (the icon grid).
    void setReadingOrder(std::vector<Control*> first) { readingFirst_ = std::move(first); }
    std::vector<Control*> readingOrder() const;
    void setItemList(bool on) { itemList_ = on; }
    bool itemList() const { return itemList_; }
    // Tells assistive technology of the move (selection and, with the focus here, focus).
    void setCurrentItem(WindowlessControl* item);
    WindowlessControl* currentItem() const { return currentItem_; }
    const std::vector<Control*>& childControls() const { return children_; }
    std::vector<Control*>& children() { return children_; }

private:
    void deliverPaint();
    int toPx(double v) const;
    void fillPx(const QRect& rect, const QColor& color);

    QColor backColor_ = colors::LightGrey;
    ScaleMode scaleMode_ = ScaleMode::Twips;
    int drawWidth_ = 1;
    double currentX_ = 0, currentY_ = 0;
    // What was drawn since the last clear, in order: each a rectangle of one colour, or a
    // picture (a slanted line in its box); a later one hides what it covers, and one wholly
    // covered is dropped. Nothing of the window's size is held or filled: a paint fills
    // the visible parts of each, and layer() makes the image only when asked.
    struct Drawn {
        QRect rect;    // in pixels of the client area, inside it
        QColor color;  // of a rectangle
        QImage picture;
        QPoint origin;  // the picture's top-left corner
    };
    void addDrawn(Drawn d);
    void paintDrawn(QPainter& p, const QRect& area) const;
    QRect clientRectPx() const { return QRect(0, 0, clientWidthPx(), clientHeightPx()); }
    std::vector<Drawn> drawn_;
    WindowlessIndex windowlessIndex_;
    std::vector<Control*> children_;
    std::vector<Control*> readingFirst_;
    bool itemList_ = false;
    WindowlessControl* currentItem_ = nullptr;
    bool paintQueued_ = false, inPaint_ = false, paintAgain_ = false;
    QRect unpainted_;  // the bounds of what was marked since the last paint, on the surface
};

} // namespace rt
