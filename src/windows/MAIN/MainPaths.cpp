// The main window's questions about paths, and how it tells a directory it cannot open.
#include "windows/MAIN/MainForm.h"

#include "platform/base/Error.h"
#include "platform/files/Directories.h"
#include "platform/services/MessageBox.h"

bool MAIN_DirExists(const QString& path)
{
    // A directory that can be entered but not listed would open a blank window. Usable
    // means a directory the process may enter and list, which is what changing into it and
    // back would find out, at two more round trips on a network volume.
    return !path.isEmpty() && rt::directoryState(path) == rt::DirState::Usable;
}

QString MAIN_NormalizePath(const QString& path)
{
    return path.trimmed();
}

// A directory that cannot be opened is reported with the reason the runtime gives
// ("Directory not found: <path>", "Directory cannot be opened: <path>", ...).
void MainForm::reportDirError(const rt::Error& e)
{
    rt::MsgBox(e.reason(), rt::mb::OkOnly + rt::mb::Critical, tr("Error"));
}
