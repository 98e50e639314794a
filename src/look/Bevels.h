#pragma once
#include <QColor>

namespace rt {
class Canvas;
class Control;
class Form;
} // namespace rt

// Two-coloured one-pixel frames that give the windows their raised and sunken look.
// Every routine draws in pixels and leaves the target's coordinate unit as it found it.

struct BevelRect {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

inline constexpr int BevelLight = 15;  // white
inline constexpr int BevelShadow = 8;  // dark grey

void BVL_InnerFrame(rt::Canvas& target, const QColor& topLeft, const QColor& bottomRight);
void BVL_WindowFrame(rt::Form& target, const QColor& topLeft, const QColor& bottomRight);
void BVL_RectFrame(rt::Canvas& target, const QColor& topLeft, const QColor& bottomRight, const BevelRect& rect);
void BVL_ControlFrame(rt::Control& ctl, const QColor& topLeft, const QColor& bottomRight);

void BVL_RaisedInner(rt::Canvas& target);
void BVL_RaisedWindow(rt::Form& target);
void BVL_SunkenInner(rt::Canvas& target);
void BVL_SunkenAround(rt::Control& ctl);
