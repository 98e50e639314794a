/*
 * Gives the program message boxes, the clipboard, event processing, exit and the current
 * directory. Message boxes, exit and the program's own directory first look in one shared Seams
 * object and use the real service only when no replacement is set there. Directory changes act on
 * the whole process, and ChDir also reports the result to the drives code, which ChDrive asks for
 * the directory to enter.
 */
#include "platform/Services.h"

#include "platform/Drives.h"
#include "platform/Error.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <cstdlib>
#include <unistd.h>

namespace rt {
namespace {

Seams theSeams;

QMessageBox::Icon iconOf(int style)
{
    // The icon is held in bits 4 to 7 and the button set in the low four, so one number carries
    // both: style 36 (0x24) gives 0x20, Question, here and 4, YesNo, in buttonsOf.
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
    const ButtonSet set = buttonsOf(style);
    for (const auto& [button, id] : set.buttons)
        box.addButton(button);
    // The first button of a set is its default, so the order in buttonsOf matters and no set may
    // be empty.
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

Seams& seams() { return theSeams; }
// Assigns over the same object, so every seam is cleared at once and references from seams() stay
// valid.
void ResetSeams() { theSeams = Seams{}; }

int MsgBox(const QString& text, int style, const QString& title)
{
    // Settled before the seam is tried, so a replacement receives the title a person would see.
    const QString shownTitle = title.isEmpty() ? AppTitle : title;
    if (theSeams.msgBox)
        return theSeams.msgBox(text, style, shownTitle);
    return realMsgBox(text, style, shownTitle);
}

void ClipboardSetText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString ClipboardGetText()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

void EndProgram()
{
    // With this seam set the call returns, so code after EndProgram() does run under a test.
    if (theSeams.endProgram) {
        theSeams.endProgram();
        return;
    }
    // Everything the program writes is on disk by now (the settings file is synced before
    // its rename). On X11 a copied name stays pasteable after this only where a clipboard
    // manager has taken it, as for any program that ends.
    std::fflush(nullptr);
    ::_exit(0);
}

void DoEvents()
{
    // Handlers run inside this call, so the caller's state may have changed by the time it
    // returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString AppPath()
{
    if (theSeams.appPath)
        return theSeams.appPath();
    return QCoreApplication::applicationDirPath();
}

QString CurDir()
{
    return QDir::currentPath();
}

void ChDir(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        throw Error(QStringLiteral("Directory not found: ") + path);
    if (!QDir::setCurrent(path))
        throw Error(QStringLiteral("Directory cannot be opened: ") + path);
    // Records the directory as the system now reports it, not the argument: from /a, ChDir("b")
    // records /a/b, which stays meaningful after later moves.
    drives::rememberDir(QDir::currentPath());
}

void ChDrive(const QString& drive)
{
    const QString dir = drives::lastDirOn(drive);
    if (!QDir::setCurrent(dir))
        throw Error(QStringLiteral("Drive cannot be read: ") + drive);
}

} // namespace rt
