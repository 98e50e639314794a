#pragma once
#include <QColor>

namespace rt::colors {

// The face colour of windows, buttons and picture boxes.
inline const QColor LightGrey(192, 192, 192);

// The text colour that goes with a fixed background: the platform's black on the light
// backgrounds of the layouts, white on a dark one.
inline QColor textOn(const QColor& background)
{
    return background.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace rt::colors
