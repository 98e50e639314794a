#include "platform/files/ProgramFiles.h"

#include "platform/files/Directories.h"
#include "platform/files/FileNames.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

// Set by the build from the install directories, relative to each other, so that an
// installation works under any prefix.
#ifndef ZINTARA_VIEWER_DIR_FROM_BIN
#define ZINTARA_VIEWER_DIR_FROM_BIN "../libexec/zintara"
#endif

namespace rt {

namespace {

const QString ViewerName = QStringLiteral("zintara-help");

QString besideViewer()
{
    return QDir(AppPath()).filePath(ViewerName);
}

QString installedViewer()
{
    return QDir::cleanPath(QDir(AppPath()).filePath(QStringLiteral(ZINTARA_VIEWER_DIR_FROM_BIN "/") + ViewerName));
}

bool isProgram(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

bool programIsInstalled()
{
    return !isProgram(besideViewer()) && isProgram(installedViewer());
}

QString helpViewerProgram()
{
    return programIsInstalled() ? installedViewer() : besideViewer();
}

QString userSettingsDir()
{
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (config.startsWith('/'))
        return QDir::cleanPath(nameFromBytes(config) + QStringLiteral("/zintara"));
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return QDir::cleanPath(nameFromBytes(home) + QStringLiteral("/.config/zintara"));
    return QString();
}

bool dirIsWritable(const QString& dir)
{
    // access() asks the kernel, so a read-only mount counts as well as the mode bits.
    return QFileInfo(dir).isDir() && ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

bool pathExists(const QString& path)
{
    return QFileInfo::exists(path);
}

bool makeDirs(const QString& dir)
{
    return QDir().mkpath(dir);
}

} // namespace rt
