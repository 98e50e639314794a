#include "settings/SavedSettings.h"

#include "settings/ProfileAccess.h"

namespace {

// Fixed once by CFG_Init, so that a later change of directory does not move the file.
QString IniPath;

} // namespace

void CFG_Init()
{
    INI_Init();
    IniPath = INI_FilePath(QString::fromLatin1(CFG_FILE_NAME));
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
    INI_PutString(IniPath, QString::fromLatin1(CFG_SECTION), QString::fromLatin1(CFG_KEY_LAST_DIR), dir);
}
