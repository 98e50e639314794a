// The main window's commands: copy, help, About and quit.
#include "windows/MAIN/MainForm.h"

#include "help/HelpAccess.h"
#include "platform/services/Clipboard.h"
#include "platform/files/FileNames.h"
#include "platform/services/MessageBox.h"
#include "windows/ABOUT/AboutForm.h"

void MainForm::CopyBtn_Click()
{
    // The directory may have been renamed or the file removed a moment ago: the window
    // catches up first, and a name that is no longer there is never copied.
    if (!confirmSelectedFile())
        return;
    const int cell = GRID_Selected();
    if (cell < 0)
        return;
    const QString name = MAIN_NormalizePath(IconEntries[static_cast<size_t>(cell)].FileName);
    if (!rt::isPlainText(name)) {
        // The clipboard takes text; these bytes have none that pastes back as this file.
        rt::MsgBox(rt::shownName(name) + "\n\n" + tr("This file name is not valid UTF-8 text, so it cannot be put on the "
                                                   "clipboard as text. The clipboard is unchanged."),
                   rt::mb::OkOnly + rt::mb::Exclamation);
        return;
    }
    if (rt::hasControlCharacters(name)) {
        // Pasted, a line break runs what follows it in a terminal, and a direction override
        // makes the name read as another: such a name never leaves as text.
        rt::MsgBox(rt::shownName(name) + "\n\n" + tr("This file name holds control characters (shown here as \\u "
                                                   "escapes), which could act instead of showing where it is "
                                                   "pasted, so it is not put on the clipboard. The clipboard is "
                                                   "unchanged."),
                   rt::mb::OkOnly + rt::mb::Exclamation);
        return;
    }
    const int answer = rt::MsgBox(tr("Copy %1 to clipboard?").arg(name), rt::mb::YesNo + rt::mb::Question);
    if (answer == rt::mb::IdYes)
        rt::clipboardSetText(name);
}

void MainForm::HelpBtn_Click()
{
    HLP_Contents();
}

void MainForm::AboutBtn_Click()
{
    AboutForm about;
    about.show(rt::Modal);
}

void MainForm::QuitBtn_Click()
{
    App.Quit();
}

void MainForm::onUnload(bool&)
{
    App.Quit();
}
