/*
 * Reads and changes the process-wide current directory through Qt: ChDir records where it arrived,
 * ChDrive returns to the directory remembered for a volume, and a failed change throws rt::Error.
 */
#include "platform/Directories.h"

#include "platform/Drives.h"
#include "platform/Error.h"
#include "platform/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace rt {

QString AppPath()
{
    if (seams().appPath)
        return seams().appPath();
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
    // Taken from Qt rather than from `path`, which may be relative.
    drives::rememberDir(QDir::currentPath());
}

void ChDrive(const QString& drive)
{
    const QString dir = drives::lastDirOn(drive);
    if (!QDir::setCurrent(dir))
        throw Error(QStringLiteral("Drive cannot be read: ") + drive);
}

QString cleanDirPath(const QString& path)
{
    // Works on the text alone: from /home/a, "../b" becomes /home/b, while an absolute path
    // ignores CurDir.
    QString p = QDir::cleanPath(QDir(CurDir()).absoluteFilePath(path));
    return p.isEmpty() ? QStringLiteral("/") : p;
}

} // namespace rt
