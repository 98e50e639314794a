#include "platform/MessageBox.h"

#include "platform/FileNames.h"
#include "platform/MessageText.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace rt {
namespace {

// The icon of a style, or none.
bool iconOf(int style, QStyle::StandardPixmap& icon)
{
    switch (style & 0xF0) {
    case mb::Critical: icon = QStyle::SP_MessageBoxCritical; return true;
    case mb::Question: icon = QStyle::SP_MessageBoxQuestion; return true;
    case mb::Exclamation: icon = QStyle::SP_MessageBoxWarning; return true;
    case mb::Information: icon = QStyle::SP_MessageBoxInformation; return true;
    default: return false;
    }
}

struct ButtonSet {
    QList<QPair<QDialogButtonBox::StandardButton, int>> buttons;
};

ButtonSet buttonsOf(int style)
{
    using B = QDialogButtonBox;
    switch (style & 0x0F) {
    case mb::OkCancel: return {{{B::Ok, mb::IdOk}, {B::Cancel, mb::IdCancel}}};
    case mb::AbortRetryIgnore: return {{{B::Abort, mb::IdAbort}, {B::Retry, mb::IdRetry}, {B::Ignore, mb::IdIgnore}}};
    case mb::YesNoCancel: return {{{B::Yes, mb::IdYes}, {B::No, mb::IdNo}, {B::Cancel, mb::IdCancel}}};
    case mb::YesNo: return {{{B::Yes, mb::IdYes}, {B::No, mb::IdNo}}};
    case mb::RetryCancel: return {{{B::Retry, mb::IdRetry}, {B::Cancel, mb::IdCancel}}};
    default: return {{{B::Ok, mb::IdOk}}};
    }
}

// A message box made of Qt's dialog, its standard buttons and icons, around a text that
// shows the characters as given and wraps a long name instead of cutting it.
int realMsgBox(const QString& text, int style, const QString& title)
{
    QDialog box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(title);
    // A screen reader announces the box with its text, not only its title.
    box.setAccessibleDescription(text);

    auto* row = new QHBoxLayout;
    QStyle::StandardPixmap pixmap{};
    if (iconOf(style, pixmap)) {
        auto* icon = new QLabel(&box);
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        icon->setPixmap(box.style()->standardIcon(pixmap, nullptr, &box).pixmap(size, size));
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addSpacing(8);
    }
    auto* message = new MessageText(text, &box);
    message->setObjectName(QStringLiteral("MessageText"));
    row->addWidget(message, 1);

    auto* buttons = new QDialogButtonBox(&box);
    const ButtonSet set = buttonsOf(style);
    QList<QPair<QAbstractButton*, int>> answers;
    for (const auto& [button, id] : set.buttons)
        answers.append({buttons->addButton(button), id});
    int answer = 0;
    QObject::connect(buttons, &QDialogButtonBox::clicked, &box, [&](QAbstractButton* pressed) {
        for (const auto& [button, id] : answers)
            if (button == pressed)
                answer = id;
        box.accept();
    });
    // The first button is the default and has the focus, as in the platform's message box.
    auto* first = static_cast<QPushButton*>(answers.first().first);
    first->setDefault(true);
    first->setFocus(Qt::OtherFocusReason);

    auto* column = new QVBoxLayout(&box);
    column->addLayout(row);
    column->addSpacing(10);
    column->addWidget(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    if (box.exec() == QDialog::Accepted && answer != 0)
        return answer;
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
