/*
 * Passes plain text to and from the clipboard proper, not the mouse selection, through Qt's
 * application-wide clipboard.
 */
#include "platform/services/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace rt {

void clipboardSetText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString clipboardGetText()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

} // namespace rt
