#pragma once
#include <QColor>

namespace rt::colors {

// The face colour of windows, buttons and picture boxes.
inline const QColor LightGrey(192, 192, 192);

} // namespace rt::colors
