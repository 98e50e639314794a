#include "look/Bevels.h"

#include "platform/forms/Canvas.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/base/Units.h"

namespace {

BevelRect scratch;  // reused by every window frame

// Switches a surface to pixels for the life of the guard and back to its unit after.
class PixelUnits {
public:
    explicit PixelUnits(rt::Canvas& c) : canvas_(c), saved_(c.scaleMode()) { c.setScaleMode(rt::ScaleMode::Pixels); }
    ~PixelUnits() { canvas_.setScaleMode(saved_); }
    PixelUnits(const PixelUnits&) = delete;
    PixelUnits& operator=(const PixelUnits&) = delete;

private:
    rt::Canvas& canvas_;
    rt::ScaleMode saved_;
};

// A line given by its start and a displacement (dx, dy).
void lineBy(rt::Canvas& c, double x, double y, double dx, double dy, const QColor& color)
{
    c.line(x, y, x + dx, y + dy, color);
}

void lineStep(rt::Canvas& c, double dx, double dy, const QColor& color)
{
    lineBy(c, c.currentX(), c.currentY(), dx, dy, color);
}

} // namespace

void BVL_InnerFrame(rt::Canvas& target, const QColor& topLeft, const QColor& bottomRight)
{
    PixelUnits px(target);
    const double w = target.scaleWidth();
    const double h = target.scaleHeight();
    lineBy(target, 0, 0, w - 1, 0, topLeft);
    lineBy(target, target.currentX(), target.currentY() + 1, 0, h - 2, bottomRight);
    lineStep(target, -(w - 1), 0, bottomRight);
    lineStep(target, 0, -(h - 1), topLeft);
}

void BVL_WindowFrame(rt::Form& target, const QColor& topLeft, const QColor& bottomRight)
{
    PixelUnits px(target);
    scratch.X1 = 0;
    scratch.Y1 = 0;
    scratch.X2 = static_cast<float>(target.scaleWidth() - 1);
    scratch.Y2 = static_cast<float>(target.scaleHeight() - 1);
    BVL_RectFrame(target, topLeft, bottomRight, scratch);
}

void BVL_RectFrame(rt::Canvas& target, const QColor& topLeft, const QColor& bottomRight, const BevelRect& rect)
{
    target.line(rect.X1, rect.Y1, rect.X2, rect.Y1, topLeft);
    target.lineTo(rect.X2, rect.Y2, bottomRight);
    target.lineTo(rect.X1, rect.Y2, bottomRight);
    target.lineTo(rect.X1, rect.Y1, topLeft);
}

void BVL_ControlFrame(rt::Control& ctl, const QColor& topLeft, const QColor& bottomRight)
{
    rt::Canvas& c = *ctl.container();
    PixelUnits px(c);
    // The control's place in pixels of its container.
    const double l = rt::twipsToPx(ctl.left()), t = rt::twipsToPx(ctl.top());
    const double cw = rt::twipsToPx(ctl.width()), ch = rt::twipsToPx(ctl.height());
    lineBy(c, l - 1, t - 1, cw + 1, 0, topLeft);
    lineBy(c, c.currentX(), c.currentY() + 1, 0, ch, bottomRight);
    lineStep(c, -(cw + 1), 0, bottomRight);
    lineStep(c, 0, -(ch + 1), topLeft);
}

void BVL_RaisedInner(rt::Canvas& target) { BVL_InnerFrame(target, rt::QBColor(BevelLight), rt::QBColor(BevelShadow)); }
void BVL_RaisedWindow(rt::Form& target) { BVL_WindowFrame(target, rt::QBColor(BevelLight), rt::QBColor(BevelShadow)); }
void BVL_SunkenInner(rt::Canvas& target) { BVL_InnerFrame(target, rt::QBColor(BevelShadow), rt::QBColor(BevelLight)); }
void BVL_SunkenAround(rt::Control& ctl) { BVL_ControlFrame(ctl, rt::QBColor(BevelShadow), rt::QBColor(BevelLight)); }
