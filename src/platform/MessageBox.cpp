#include "platform/MessageBox.h"

#include "platform/FileNames.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPair>

namespace rt {
namespace {

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0xF0) {
    case mb::Critical: return QMessageBox::Critical;
    case mb::Question: return QMessageBox::Question;
    case mb::Exclamation: return QMessageBox::Warning;
    case mb::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct ButtonSet {
    QList<QPair<QMessageBox::StandardButton, int>> buttons;
};

ButtonSet buttonsOf(int style)
{
    using B = QMessageBox;
    switch (style & 0x0F) {
    case mb::OkCancel: return {{{B::Ok, mb::IdOk}, {B::Cancel, mb::IdCancel}}};
    case mb::AbortRetryIgnore: return {{{B::Abort, mb::IdAbort}, {B::Retry, mb::IdRetry}, {B::Ignore, mb::IdIgnore}}};
    case mb::YesNoCancel: return {{{B::Yes, mb::IdYes}, {B::No, mb::IdNo}, {B::Cancel, mb::IdCancel}}};
    case mb::YesNo: return {{{B::Yes, mb::IdYes}, {B::No, mb::IdNo}}};
    case mb::RetryCancel: return {{{B::Retry, mb::IdRetry}, {B::Cancel, mb::IdCancel}}};
    default: return {{{B::Ok, mb::IdOk}}};
    }
}

int realMsgBox(const QString& text, int style, const QString& title)
{
    QMessageBox box(iconOf(style), title, text, QMessageBox::NoButton, QApplication::activeWindow());
    // A screen reader announces the box with its text, not only its title.
    box.setAccessibleDescription(text);
    const ButtonSet set = buttonsOf(style);
    for (const auto& [button, id] : set.buttons)
        box.addButton(button);
    box.setDefaultButton(set.buttons.first().first);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& [button, id] : set.buttons)
        if (button == pressed)
            return id;
    // Closing the box with Esc or its frame answers Cancel, or No, or OK when that is all.
    for (const auto& [button, id] : set.buttons)
        if (id == mb::IdCancel || id == mb::IdNo)
            return id;
    return set.buttons.first().second;
}

} // namespace

int MsgBox(const QString& text, int style, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? AppTitle : title;
    // A file name in the text may hold bytes that are not text: they show as U+FFFD.
    const QString shownText = ShownText(text);
    if (seams().msgBox)
        return seams().msgBox(shownText, style, shownTitle);
    return realMsgBox(shownText, style, shownTitle);
}

} // namespace rt
