#pragma once
#include <QString>

namespace rt {

// The clipboard's plain text.
void ClipboardSetText(const QString& text);
QString ClipboardGetText();

} // namespace rt
