#include "platform/services/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace rt {

void ClipboardSetText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString ClipboardGetText()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

} // namespace rt
