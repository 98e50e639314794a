#pragma once
#include <QString>

namespace rt {

// The clipboard's plain text.
void clipboardSetText(const QString& text);
QString clipboardGetText();

} // namespace rt
