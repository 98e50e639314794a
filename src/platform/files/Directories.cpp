#include "platform/files/Directories.h"

#include "platform/files/BoundedCalls.h"
#include "platform/files/Drives.h"
#include "platform/base/Error.h"
#include "platform/files/FileNames.h"
#include "platform/files/Mounts.h"
#include "platform/base/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QHash>
#include <cerrno>
#include <climits>
#include <memory>
#include <mutex>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {
namespace {

// The current directory as the program last named it, and as the system then gave it
// (see CurDir).
QString namedCurrent;
QString resolvedAtChange;

// getcwd asks the kernel's own record of the path, never the file system: it answers even
// when the directory's volume does not.
QString resolvedCurrent()
{
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf))
        return nameFromBytes(QByteArray(buf));
    return QDir::currentPath();
}

// The process's current directory is changed on a worker (entering a directory asks its
// volume), and the user-interface thread may give up waiting for that. So every change asks
// for a generation: a change that returns after a later one was asked for puts back the
// directory asked for last, and the process ends up where the program believes it is.
std::mutex cwdMutex;
quint64 cwdGeneration = 0;
QByteArray wantedCwd;

bool changeTo(const QByteArray& dir, quint64 generation)
{
    bool ok = ::chdir(dir.constData()) == 0;
    for (;;) {
        QByteArray wanted;
        {
            std::lock_guard lock(cwdMutex);
            if (generation == cwdGeneration)
                return ok;
            generation = cwdGeneration;
            wanted = wantedCwd;
        }
        ok = false;
        if (!wanted.isEmpty())
            ::chdir(wanted.constData());
    }
}

void makeCurrent(const QString& dir, const QString& failure)
{
    const QString named = cleanDirPath(dir);
    const QByteArray native = nameToBytes(named);
    QByteArray previous;
    quint64 generation = 0;
    {
        std::lock_guard lock(cwdMutex);
        if (wantedCwd.isEmpty())
            wantedCwd = nameToBytes(resolvedCurrent());
        previous = std::exchange(wantedCwd, native);
        generation = ++cwdGeneration;
    }
    const std::optional<bool> changed = fs::ask(named, [native, generation] { return changeTo(native, generation); });
    if (!changed || !*changed) {
        forgetDirectoryState(named);
        std::lock_guard lock(cwdMutex);
        wantedCwd = previous;
        // A change still under way puts the previous directory back when it returns.
        if (!changed)
            ++cwdGeneration;
    }
    if (!changed)
        throw Error(notAnsweringReason(named));
    if (!*changed)
        throw Error(failure);
    namedCurrent = named;
    resolvedAtChange = resolvedCurrent();
    drives::rememberDir(named);
}

// A directory on a network or FUSE volume found usable a moment ago is taken to be so
// still: one step of the user's (open a directory: its lists, the change into it) asks
// about the same directory several times, and on such a volume every question is a round
// trip to its server. Answers about local directories, and every other answer, are never
// kept.
constexpr int KeepUsableMs = 1000;
std::mutex keptMutex;
QHash<QString, QDeadlineTimer> keptUsable;  // path -> until when it is taken as usable

bool keptAsUsable(const QString& path)
{
    std::lock_guard lock(keptMutex);
    const auto it = keptUsable.constFind(path);
    if (it == keptUsable.constEnd())
        return false;
    if (!it->hasExpired())
        return true;
    keptUsable.erase(it);
    return false;
}

void keepAsUsable(const QString& path)
{
    std::lock_guard lock(keptMutex);
    if (keptUsable.size() > 64)
        keptUsable.clear();
    keptUsable.insert(path, QDeadlineTimer(KeepUsableMs));
}

// The name looked up once, then the rights asked of what it named: on a network or FUSE
// volume each path given to a call is a round trip of its own.
DirState stateOf(const QByteArray& native)
{
    const int fd = ::open(native.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENAMETOOLONG ? DirState::NameTooLong : DirState::Missing;
    int rights = ::faccessat(fd, "", R_OK | X_OK, AT_EMPTY_PATH);
    if (rights != 0 && (errno == EINVAL || errno == ENOSYS))  // a kernel before faccessat2
        rights = ::access(native.constData(), R_OK | X_OK);
    const bool usable = rights == 0;
    ::close(fd);
    return usable ? DirState::Usable : DirState::Closed;
}

// The look begun ahead (lookAtDirectoryAhead): taken by the first look at its directory,
// when it found the directory usable no longer ago than a usable answer is kept.
// User-interface thread only.
struct LookAhead {
    QString path;
    fs::AskedAhead<DirState> asked;
    QDeadlineTimer keptUntil;
};
std::unique_ptr<LookAhead> lookAhead;

std::optional<DirState> takeLookAhead(const QString& path)
{
    if (!lookAhead || lookAhead->path != path)
        return std::nullopt;
    const std::unique_ptr<LookAhead> a = std::move(lookAhead);
    const std::optional<DirState> state = a->asked.answer();
    if (state != DirState::Usable || a->keptUntil.hasExpired())
        return std::nullopt;  // looked at again
    return state;
}

} // namespace

void forgetDirectoryState(const QString& path)
{
    std::lock_guard lock(keptMutex);
    keptUsable.remove(path);
}

QString notAnsweringReason(const QString& path)
{
    return QCoreApplication::translate("Directories", "Directory not answering: %1").arg(shownName(path));
}

QString AppPath()
{
    if (seams().appPath)
        return seams().appPath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object: where the toolkit itself will find the program file.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

QString CurDir()
{
    // Someone else (a test, a library) may have changed the directory since.
    const QString resolved = resolvedCurrent();
    if (!namedCurrent.isEmpty() && resolved == resolvedAtChange)
        return namedCurrent;
    return resolved;
}

void ChDir(const QString& path)
{
    const DirState state = path.isEmpty() ? DirState::Missing : directoryState(path);
    if (state == DirState::Missing)
        throw Error(QCoreApplication::translate("Directories", "Directory not found: %1").arg(shownName(path)));
    if (state == DirState::NameTooLong)
        throw Error(QCoreApplication::translate("Directories", "File name too long: %1").arg(shownName(path)));
    if (state == DirState::NotAnswering)
        throw Error(notAnsweringReason(path));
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
    if (native.isEmpty())
        return DirState::Missing;
    if (keptAsUsable(path))
        return DirState::Usable;
    std::optional<DirState> state = takeLookAhead(path);
    if (!state)
        state = fs::ask(path, [native] { return stateOf(native); });
    if (state == DirState::Usable && !mounts::onLocalFileSystem(path))
        keepAsUsable(path);
    return state.value_or(DirState::NotAnswering);
}

void lookAtDirectoryAhead(const QString& path)
{
    lookAhead.reset();
    if (path.isEmpty() || mounts::namedOnLocalFileSystem(path))
        return;
    lookAhead = std::make_unique<LookAhead>(LookAhead{path, {path, [native = nameToBytes(path)] { return stateOf(native); }},
                                                      QDeadlineTimer(KeepUsableMs)});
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
    case DirState::NotAnswering:
        throw Error(notAnsweringReason(path));
    case DirState::Usable:
        break;
    }
}

} // namespace rt
