#include "settings/SavedSettings.h"

#include "settings/ProfileAccess.h"

#include "platform/files/Directories.h"
#include "platform/files/Paths.h"
#include "platform/files/ProgramFiles.h"

namespace {

// Fixed once by CFG_Init, so that a later change of directory does not move the file.
QString IniPath;
// The directory to create before the first write; empty when the file lives beside the program.
QString UserDir;

// Beside the program when a settings file is already there, or when the program is not
// installed and may write its directory (the build directory, a portable copy). An
// installed program keeps it in the user's settings directory instead, also when run by
// someone who could write the installation (root), which is no place for one user's state.
bool keepBesideProgram(const QString& beside)
{
    return rt::pathExists(beside) || (!rt::programIsInstalled() && rt::dirIsWritable(rt::CurDir()));
}

} // namespace

void CFG_Init()
{
    INI_Init();
    const QString name = QString::fromLatin1(CFG_FILE_NAME);
    const QString beside = INI_FilePath(name);
    UserDir.clear();
    IniPath.clear();
    if (keepBesideProgram(beside)) {
        IniPath = beside;
    } else if (const QString user = rt::userSettingsDir(); !user.isEmpty()) {
        UserDir = user;
        IniPath = rt::paths::join(UserDir, name);
    }
    // Otherwise nothing is saved: with neither HOME nor XDG_CONFIG_HOME there is no
    // directory of the user's, and an installed program's own is no place for it.
}

QString CFG_GetLastDir()
{
    bool cut = false;
    const QString dir = INI_GetStringSized(IniPath, QString::fromLatin1(CFG_SECTION),
                                           QString::fromLatin1(CFG_KEY_LAST_DIR), CFG_PATH_BUFFER, cut);
    // A cut value may name an ancestor of the directory, or another one altogether.
    return cut ? QString() : dir;
}

void CFG_SaveLastDir(const QString& dir)
{
    if (!UserDir.isEmpty())
        rt::makeDirs(UserDir);
    INI_PutString(IniPath, QString::fromLatin1(CFG_SECTION), QString::fromLatin1(CFG_KEY_LAST_DIR), dir);
}
