#pragma once
#include <QFont>

namespace rt::fonts {

// The classic dialog face at a point size; on this platform a metric-compatible sans serif
// stands in for it.
QFont msSansSerif(double pointSize, bool bold = false);

// The look every window of the program shares: the style, the dialog font, the palette.
void initApplicationLook();

// Begins reading the machine's font configuration (some hundred files) on a thread of its
// own while the application object connects to the display, so that the first text the
// windows lay out finds it read. Where the toolkit uses no fontconfig, it does nothing.
void readFontConfigurationAhead();

} // namespace rt::fonts
