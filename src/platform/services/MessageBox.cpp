#include "platform/services/MessageBox.h"

#include "platform/files/FileNames.h"
#include "platform/services/MessageText.h"
#include "platform/base/Seams.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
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

// Shows the box's text in a MessageText where the box's own label stood, so that a long
// file name wraps inside the box instead of running out of it (the label wraps at word
// boundaries only). The label stays, hidden, as the box's text for copying and screen
// readers; should a Qt lay the box out otherwise, the label shows it instead.
void wrapAnywhere(QMessageBox& box, const QString& text)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int at = label && grid ? grid->indexOf(label) : -1;
    if (at < 0)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    auto* message = new MessageText(text, &box);
    message->setObjectName(QStringLiteral("MessageText"));
    label->hide();
    grid->addWidget(message, row, column, rows, columns);
    // In the label's place among the box's children too: a screen reader reads the text
    // before the buttons.
    message->stackUnder(label);
}

int realMsgBox(const QString& text, int style, const QString& title)
{
    QMessageBox box(iconOf(style), title, QString(), QMessageBox::NoButton, QApplication::activeWindow());
    // Plain text: the characters as given, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // A screen reader announces the box with its text, not only its title.
    box.setAccessibleDescription(text);
    const ButtonSet set = buttonsOf(style);
    for (const auto& [button, id] : set.buttons)
        box.addButton(button);
    box.setDefaultButton(set.buttons.first().first);
    wrapAnywhere(box, text);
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
    const QString shown = shownText(text);
    if (seams().msgBox)
        return seams().msgBox(shown, style, shownTitle);
    return realMsgBox(shown, style, shownTitle);
}

} // namespace rt
