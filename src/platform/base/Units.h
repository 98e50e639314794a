#pragma once
#include <QColor>
#include <cmath>

namespace rt {

// Positions and sizes in the program are twips; 15 twips make one logical pixel.
constexpr int TwipsPerPixel = 15;

inline int twipsToPx(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel)); }
inline int pxToTwips(int px) { return px * TwipsPerPixel; }

// Colours of the standard 16-colour palette, by the index the program names them with.
QColor QBColor(int index);

// Coordinate units of a drawing surface.
enum class ScaleMode { Twips = 1, Pixels = 3 };

} // namespace rt
