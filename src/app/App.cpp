#include "app/App.h"

#include "grid/Grid.h"
#include "help/Hlp.h"
#include "lists/Bfl.h"
#include "platform/Error.h"
#include "platform/Directories.h"
#include "platform/EndProgram.h"
#include "settings/Cfg.h"
#include "windows/MAIN/MainForm.h"

namespace {
QString AppPath;
QString LastDir;
// Never destroyed: the program ends inside APP_Quit, and the ending takes the window
// with it (destroying it after the application object has gone would crash).
MainForm* mainForm = nullptr;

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

void APP_Start()
{
    AppPath = rt::AppPath();
    makeAppPathCurrent();
    CFG_Init();
    mainForm = new MainForm();
    GRID_Init(*mainForm);
    HLP_Init(*mainForm);
    BFL_Init();
    mainForm->show(rt::Modeless);
}

void APP_Quit()
{
    CFG_SaveLastDir(LastDir);
    makeAppPathCurrent();
    rt::EndProgram();
}

void APP_SetLastDir(const QString& dir)
{
    LastDir = dir;
}

MainForm* APP_MainForm()
{
    return mainForm;
}
