#pragma once
#include <QFont>

namespace rt::fonts {

// The classic dialog face at a point size; on this platform a metric-compatible sans serif
// stands in for it.
QFont msSansSerif(double pointSize, bool bold = false);

// The look every window of the program shares: the style, the dialog font, the palette.
void initApplicationLook();

} // namespace rt::fonts
