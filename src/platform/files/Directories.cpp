#include "platform/files/Directories.h"

#include "platform/files/Drives.h"
#include "platform/base/Error.h"
#include "platform/files/FileNames.h"
#include "platform/base/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {
namespace {

// The current directory as the program last named it (see CurDir).
QString namedCurrent;

bool sameFile(const QByteArray& a, const QByteArray& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

QString resolvedCurrent()
{
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf))
        return nameFromBytes(QByteArray(buf));
    return QDir::currentPath();
}

void makeCurrent(const QString& dir, const QString& failure)
{
    const QString named = cleanDirPath(dir);
    if (::chdir(nameToBytes(named).constData()) != 0)
        throw Error(failure);
    namedCurrent = named;
    drives::rememberDir(named);
}

} // namespace

QString AppPath()
{
    if (seams().appPath)
        return seams().appPath();
    return QCoreApplication::applicationDirPath();
}

QString CurDir()
{
    // Someone else (a test, a library) may have changed the directory since.
    if (!namedCurrent.isEmpty() && sameFile(nameToBytes(namedCurrent), QByteArrayLiteral(".")))
        return namedCurrent;
    return resolvedCurrent();
}

void ChDir(const QString& path)
{
    const DirState state = path.isEmpty() ? DirState::Missing : directoryState(path);
    if (state == DirState::Missing)
        throw Error(QCoreApplication::translate("Directories", "Directory not found: %1").arg(shownName(path)));
    if (state == DirState::NameTooLong)
        throw Error(QCoreApplication::translate("Directories", "File name too long: %1").arg(shownName(path)));
    makeCurrent(path, QCoreApplication::translate("Directories", "Directory cannot be opened: %1").arg(shownName(path)));
}

void ChDrive(const QString& drive)
{
    makeCurrent(drives::lastDirOn(drive),
                QCoreApplication::translate("Directories", "Drive cannot be read: %1").arg(shownName(drive)));
}

QString cleanDirPath(const QString& path)
{
    QString p = QDir::cleanPath(QDir(CurDir()).absoluteFilePath(path));
    return p.isEmpty() ? QStringLiteral("/") : p;
}

DirState directoryState(const QString& path)
{
    const QByteArray native = nameToBytes(path);
    struct stat st {};
    if (native.isEmpty())
        return DirState::Missing;
    if (::stat(native.constData(), &st) != 0)
        return errno == ENAMETOOLONG ? DirState::NameTooLong : DirState::Missing;
    if (!S_ISDIR(st.st_mode))
        return DirState::Missing;
    return ::access(native.constData(), R_OK | X_OK) == 0 ? DirState::Usable : DirState::Closed;
}

PathKind pathKind(const QString& path)
{
    const QByteArray native = nameToBytes(path);
    struct stat st {};
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0)
        return errno == ENAMETOOLONG ? PathKind::NameTooLong : PathKind::Missing;
    if (S_ISDIR(st.st_mode))
        return ::access(native.constData(), X_OK) == 0 ? PathKind::Directory : PathKind::ClosedDirectory;
    return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Other;
}

void requireListableDir(const QString& path)
{
    switch (directoryState(path)) {
    case DirState::Missing:
        throw Error(QCoreApplication::translate("Directories", "Directory not found: %1").arg(shownName(path)));
    case DirState::Closed:
        throw Error(QCoreApplication::translate("Directories", "Directory cannot be opened: %1").arg(shownName(path)));
    case DirState::NameTooLong:
        throw Error(QCoreApplication::translate("Directories", "File name too long: %1").arg(shownName(path)));
    case DirState::Usable:
        break;
    }
}

} // namespace rt
