#include "app/App.h"

#include "grid/Grid.h"
#include "help/HelpAccess.h"
#include "lists/BadFileList.h"
#include "platform/base/Error.h"
#include "platform/files/Directories.h"
#include "platform/files/DirectoryReader.h"
#include "platform/services/EndProgram.h"
#include "platform/services/SessionSignals.h"
#include "settings/SavedSettings.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

namespace {
QString AppPath;
QString LastDir;
StartPlace Start;
// APP_ReadStartDirAhead ran already for the APP_Start to come.
bool StartPrepared = false;
// Never destroyed: the program ends inside APP_Quit, and the ending takes the window
// with it (destroying it after the application object has gone would crash).
MainForm* mainForm = nullptr;

bool usable(const QString& dir)
{
    return !dir.isEmpty() && rt::directoryState(dir) == rt::DirState::Usable;
}

void makeAppPathCurrent()
{
    try {
        rt::ChDrive(AppPath);
        rt::ChDir(AppPath);
    } catch (const rt::Error&) {
        // Nothing in the program can do better than carry on where it is.
    }
}
} // namespace

void APP_InitModules(MainForm& window)
{
    // First: binding help asks for the window's handle, which loads the window, and its
    // load handling records the directory it opens in.
    window.App = {&APP_Quit, &APP_SetLastDir};
    window.StartDir = Start.dir;
    window.StartIcon = Start.icon;
    GRID_Init(window.gridSurface());
    HLP_Init(window);
    BFL_Init(&BadFileListForm::ShowModal);
}

void APP_ReadStartDirAhead(const StartPlace& start)
{
    AppPath = rt::AppPath();
    makeAppPathCurrent();
    CFG_Init();
    const QString dir = start.dir.isEmpty() ? CFG_GetLastDir() : start.dir;
    rt::lookAtDirectoryAhead(dir);
    rt::readListingAhead(dir);
    StartPrepared = true;
}

void APP_Start(const StartPlace& start)
{
    Start = start;
    // The directory the window opens in is listed while the window is built, unless that
    // began already.
    if (!StartPrepared)
        APP_ReadStartDirAhead(start);
    StartPrepared = false;
    mainForm = new MainForm();
    APP_InitModules(*mainForm);
    mainForm->show(rt::Modeless);
}

void APP_Quit()
{
    // A run that ends with no usable directory recorded (none at all, or one gone or
    // closed since) leaves a good saved one as it is. One whose volume does not answer now
    // is not known to be gone: it is saved (each look waits a second at most, and a volume
    // already known to be silent answers at once).
    const rt::DirState last = LastDir.isEmpty() ? rt::DirState::Missing : rt::directoryState(LastDir);
    if (last == rt::DirState::Usable || last == rt::DirState::NotAnswering || !usable(CFG_GetLastDir()))
        CFG_SaveLastDir(LastDir);
    makeAppPathCurrent();
    rt::endProgram();
}

void APP_SetLastDir(const QString& dir)
{
    LastDir = dir;
}

void APP_QuitOnSessionSignals()
{
    rt::endOnSessionSignals(&APP_Quit);
}

void APP_SaveAtExit()
{
    if (!LastDir.isEmpty())
        CFG_SaveLastDir(LastDir);
}
